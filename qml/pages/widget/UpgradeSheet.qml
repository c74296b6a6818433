import QtQuick
import QtQuick.Layouts
import Kivo
import "../../widget"

// The sheet of one upgrade offer, a dialog route: what the plan becomes, the price and the pay
// button, which closes the sheet and starts the upgrade.
BottomSheet {
    id: sheet
    objectName: "upgradeSheet"
    property var controller: null
    property int planType: 0
    property var offer: null // {upgradeType, amount, sheetTitle, price}

    padding: Theme.spacingLarge

    ColumnLayout {
        width: sheet.availableWidth
        spacing: Theme.spacingLarge

        AppLabel {
            objectName: "sheetTitle"
            text: sheet.offer ? sheet.offer.sheetTitle : ""
            font.pixelSize: Theme.fontTitle
            font.weight: Font.Medium
            color: Theme.onSurface
        }
        RowLayout {
            Layout.fillWidth: true
            Row {
                Layout.alignment: Qt.AlignVCenter
                AppLabel {
                    text: "¥"
                    font.pixelSize: Theme.fontBody
                    color: Theme.onSurface
                    anchors.baseline: amount.baseline
                }
                AppLabel {
                    id: amount
                    objectName: "sheetPrice"
                    text: sheet.offer ? sheet.offer.price : ""
                    font.pixelSize: Theme.fontDisplay
                    font.weight: Font.Medium
                    color: Theme.onSurface
                }
            }
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "payButton"
                compact: true
                text: "支付"
                clickAction: function () {
                    const controller = sheet.controller
                    const type = sheet.planType
                    const offer = sheet.offer
                    sheet.closeWith(true)
                    controller.upgrade(type, offer.upgradeType, offer.amount)
                }
            }
        }
    }
}
