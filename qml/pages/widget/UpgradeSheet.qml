import QtQuick
import QtQuick.Layouts
import Kivo
import "../../widget"

// The sheet of one upgrade offer: what the plan becomes, the price and the pay button, which
// closes the sheet and starts the upgrade. Escape and a click outside close it.
Item {
    id: sheet
    objectName: "upgradeSheet"
    property var controller
    // The offer shown (kept while the sheet slides away) and the held plan's type.
    property var offer: null
    property int planType: 0
    property bool shown: false

    function open(type, o) {
        planType = type
        offer = o
        shown = true
        forceActiveFocus()
    }
    function close() { shown = false }

    visible: shown || panel.y < height
    focus: shown
    Keys.onEscapePressed: close()

    Rectangle {
        anchors.fill: parent
        color: Theme.alpha(Theme.scrim, 0.45)
        opacity: sheet.shown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        MouseArea {
            objectName: "sheetScrim"
            anchors.fill: parent
            onClicked: sheet.close()
        }
    }

    Rectangle {
        id: panel
        width: Math.min(parent.width, 640) // a sheet keeps to a readable width on a wide window
        x: (parent.width - width) / 2
        height: content.implicitHeight + 2 * Theme.spacingLarge
        y: sheet.shown ? sheet.height - height : sheet.height
        Behavior on y { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
        radius: 5
        color: Theme.surfaceContainerLow
        // Only the top corners are rounded.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }
        MouseArea { anchors.fill: parent } // a click on the sheet is not a click outside

        ColumnLayout {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: Theme.spacingLarge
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
                        const o = sheet.offer
                        sheet.close()
                        sheet.controller.upgrade(sheet.planType, o.upgradeType, o.amount)
                    }
                }
            }
        }
    }
}
