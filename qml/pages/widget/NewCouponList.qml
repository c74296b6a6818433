import QtQuick

// The coupons announced after start-up: one usable coupon card per row, scrolling without a bar.
ListView {
    property var coupons: []
    property int listHeight: 0

    implicitWidth: 450
    implicitHeight: listHeight
    width: 450
    height: listHeight
    clip: true
    model: coupons
    boundsBehavior: Flickable.StopAtBounds
    // A usable card without margins or trailing control, 8 apart.
    delegate: Item {
        required property var modelData
        width: ListView.view.width
        height: 92
        CouponCard {
            width: parent.width
            coupon: parent.modelData
            active: true
        }
    }
}
