import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo
import "../../widget"

// The purchase sheet of one plan: the coupon row (which opens the coupon choice) and the price
// with the pay button, which closes the sheet with the chosen coupon's id (0: none) as its
// result. The coupon choice covers the plans screen and the sheet with it; the sheet is there
// again, redrawn with the chosen coupon, when that page goes.
BottomSheet {
    id: sheet
    objectName: "purchaseSheet"
    property PlansController controller
    property var plan: null
    readonly property var ranked: plan && controller ? controller.rankedCoupons[String(plan.id)] : undefined
    readonly property var usable: ranked ? ranked.usable : []
    readonly property int index: controller ? controller.couponIndex : -1
    readonly property bool chosen: index >= 0 && index < usable.length
    readonly property real saving: chosen ? usable[index].discount : 0

    padding: 20
    implicitHeight: content.implicitHeight + 40

    contentItem: Item { // qmllint disable deferred-property-id
        ColumnLayout {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            spacing: Theme.spacingMedium

            RowLayout {
                Layout.fillWidth: true
                AppLabel {
                    text: "優惠券："
                    font.pixelSize: Theme.fontBodyLarge
                    color: Theme.onSurface
                }
                Item { Layout.fillWidth: true }
                ToolButton {
                    id: couponButton
                    objectName: "couponButton"
                    onClicked: Router.push("/plans/coupons", {}, {"plan_id": sheet.plan.id, "coupon_idx": sheet.index})
                    contentItem: RowLayout {
                        spacing: Theme.spacingXSmall
                        AppLabel {
                            objectName: "couponChoice"
                            text: sheet.controller ? sheet.controller.couponChoice(sheet.usable.length, sheet.saving, sheet.chosen) : ""
                            font.pixelSize: Theme.fontBodyLarge
                            color: sheet.usable.length === 0 ? Theme.disabledContent
                                 : sheet.chosen ? Theme.error : Theme.onSurface
                        }
                        Icon {
                            name: "arrow_forward"
                            size: 12
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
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
                        text: sheet.plan ? Currency.s2Y(sheet.plan.price - sheet.saving) : ""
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
                        sheet.closeWith(sheet.chosen ? sheet.usable[sheet.index].id : 0)
                    }
                }
            }
        }
    }
}
