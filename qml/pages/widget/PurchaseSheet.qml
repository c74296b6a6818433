import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo
import "../../widget"

// The purchase sheet of one plan: the coupon row (which opens the coupon choice) and the price
// with the pay button. It belongs to the plans screen, so a page pushed above hides it and it is
// there again, redrawn with the chosen coupon, when that page goes. Escape and a click outside
// close it.
Item {
    id: sheet
    objectName: "purchaseSheet"
    property var controller
    property var plan: null
    readonly property bool shown: plan !== null
    readonly property var ranked: plan && controller ? controller.rankedCoupons[String(plan.id)] : undefined
    readonly property var usable: ranked ? ranked.usable : []
    readonly property int index: controller ? controller.couponIndex : -1
    readonly property bool chosen: index >= 0 && index < usable.length
    readonly property real saving: chosen ? usable[index].discount : 0
    // Stand-in until the theme has the disabled role.

    function open(p) {
        controller.preBuy(p.id)
        plan = p
        forceActiveFocus()
    }
    function close() { plan = null }

    visible: shown || panel.y < height
    focus: shown
    Keys.onEscapePressed: close()
    // Back from a page pushed above (the page below is shown again): the keys come here again.
    function refocus() {
        if (visible && shown)
            forceActiveFocus()
    }
    Connections {
        target: sheet.parent
        function onVisibleChanged() { Qt.callLater(sheet.refocus) } // qmllint disable type
    }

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
        height: content.implicitHeight + 40
        y: sheet.shown ? sheet.height - height : sheet.height
        Behavior on y { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
        radius: 5
        color: Theme.dark ? Qt.lighter(Theme.surface, 1.55) : Theme.background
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
            anchors.margins: 20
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
                        const plan = sheet.plan
                        const couponId = sheet.chosen ? sheet.usable[sheet.index].id : 0
                        sheet.close()
                        sheet.controller.buy(plan, couponId)
                    }
                }
            }
        }
    }
}
