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
    // The card belongs to the coupons screen; rows stay empty until it is there.
    delegate: Loader {
        width: ListView.view.width
        height: 92
        source: Qt.resolvedUrl("CouponCard.qml")
        onLoaded: {
            item.coupon = modelData
            item.active = true
        }
    }
}
