import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo
import "../widget"
import "widget"

// The coupon choice of the purchase sheet below: the plan's usable coupons with a radio each
// (tapping the chosen one again leaves none chosen), then those that cannot be used.
AppListPage {
    id: page
    objectName: "selectCouponPage"
    title: "選擇優惠券"
    required property PlansController controller
    readonly property var ranked: controller && args ? controller.rankedCoupons[String(args.plan_id)] : undefined
    readonly property var usable: ranked ? ranked.usable : []
    readonly property var unusable: ranked ? ranked.unusable : []
    readonly property var coupons: controller ? controller.coupons : []
    // The page's own copy of the choice; the sheet below follows the controller's.
    property int chosen: args && args.coupon_idx !== undefined ? args.coupon_idx : -1

    function choose(position) {
        chosen = position === chosen ? -1 : position
        controller.couponIndex = chosen
    }

    component Heading: AppLabel {
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spacingLarge
        Layout.topMargin: Theme.spacingLarge
        Layout.bottomMargin: Theme.spacingXSmall
        font.pixelSize: Theme.fontBody
        font.weight: Font.Medium
        color: Theme.onSurfaceVariant
    }

    WidthLimit {
        width: parent.width
        implicitHeight: column.implicitHeight
        ColumnLayout {
            id: column
            width: parent.width
            spacing: Theme.spacingSmall

            Heading {
                objectName: "usableHeading"
                visible: page.usable.length > 0
                text: "可用優惠券（" + page.usable.length + "）"
            }
            // qmllint disable unqualified
            Repeater {
                model: page.usable
                CouponCard {
                    id: card
                    required property var modelData
                    required property int index
                    objectName: "usableCoupon_" + index
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.spacingLarge
                    Layout.rightMargin: Theme.spacingLarge
                    coupon: page.coupons[modelData.index]
                    active: true
                    trailing: Component {
                        RadioButton {
                            objectName: "couponRadio"
                            checkable: false
                            checked: page.chosen === card.index
                            onClicked: page.choose(card.index)
                        }
                    }
                }
            }
            // qmllint enable unqualified
            Heading {
                objectName: "unusableHeading"
                visible: page.unusable.length > 0
                text: "不可用優惠券（" + page.unusable.length + "）"
            }
            // qmllint disable unqualified
            Repeater {
                model: page.unusable
                CouponCard {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.spacingLarge
                    Layout.rightMargin: Theme.spacingLarge
                    coupon: page.coupons[modelData.index]
                    active: false
                }
            }
            // qmllint enable unqualified
            EmptyView {
                Layout.fillWidth: true
                Layout.topMargin: 48
                visible: page.usable.length === 0 && page.unusable.length === 0
                noun: "優惠券"
            }
            Item { Layout.preferredHeight: 12 }
        }
    }
}
