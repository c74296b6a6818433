import QtQuick

// The coupons announced after start-up: one usable coupon card per row, scrolling without a bar.
ListView {
    id: list
    property var coupons: []
    readonly property int cardHeight: 92
    // Every card up to three; from four on, two and a half cards and the rest scrolls.
    readonly property real listHeight: coupons.length > 3 ? cardHeight * 2.5 : cardHeight * coupons.length

    implicitWidth: 450
    implicitHeight: listHeight
    width: 450
    height: listHeight
    clip: true
    model: coupons
    boundsBehavior: Flickable.StopAtBounds
    // The card belongs to the coupons screen; rows stay empty until it is there.
    // qmllint disable unqualified
    delegate: Loader {
        width: ListView.view.width
        height: list.cardHeight
        source: Qt.resolvedUrl("CouponCard.qml")
        onLoaded: {
            item.coupon = modelData
            item.active = true
        }
    }
    // qmllint enable unqualified
}
