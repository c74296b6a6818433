import QtQuick
import QtQuick.Controls
import Kivo
import "../../widget"

// One tab of the coupons screen: its coupons as cards, each with "使用" (shown on usable cards
// only), or the empty picture when there are none.
Item {
    id: root
    property var coupons: []
    property bool active: false
    signal use()

    ListView {
        id: list
        objectName: "couponList"
        anchors.fill: parent
        visible: root.coupons.length > 0
        clip: true
        topMargin: Theme.spacingSmall
        bottomMargin: Theme.spacingSmall
        spacing: Theme.spacingSmall
        model: root.coupons
        // qmllint disable unqualified
        delegate: CouponCard {
            required property var modelData
            required property int index
            objectName: "coupon_" + index
            width: Math.min(list.width, 482) - 32
            x: (list.width - width) / 2
            coupon: modelData
            active: root.active
            trailing: Component {
                Button {
                    id: useButton
                    objectName: "useButton"
                    flat: true
                    text: "使用"
                    font.pixelSize: Theme.fontBodySmall
                    implicitHeight: 32
                    leftPadding: Theme.spacingMedium
                    rightPadding: Theme.spacingMedium
                    background: Rectangle {
                        radius: height / 2
                        color: "transparent"
                        border.width: 1
                        border.color: Theme.primary
                    }
                    contentItem: AppText {
                        text: useButton.text
                        font: useButton.font
                        color: Theme.primary
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: root.use()
                }
            }
        }
        // qmllint enable unqualified
        ScrollIndicator.vertical: ScrollIndicator {}
    }

    EmptyView {
        objectName: "couponsEmpty"
        anchors.fill: parent
        visible: root.coupons.length === 0
        noun: "優惠券"
    }
}
