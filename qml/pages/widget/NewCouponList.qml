import QtQuick

// The coupons announced after start-up: one usable coupon card per row, scrolling without a bar.
ListView {
    id: list
    property var coupons: []
    readonly property int cardHeight: 92
    // Every card up to three; from four on, two and a half cards and the rest scrolls.
    readonly property real listHeight: count > 3 ? cardHeight * 2.5 : cardHeight * count

    implicitWidth: 450
    implicitHeight: listHeight
    width: 450
    height: listHeight
    clip: true
    model: coupons
    boundsBehavior: Flickable.StopAtBounds
    // A usable card without margins or trailing control, 8 apart.
    // qmllint disable unqualified
    delegate: Item {
        required property var modelData
        width: ListView.view.width
        height: list.cardHeight
        CouponCard {
            width: parent.width
            coupon: parent.modelData
            active: true
        }
    }
    // qmllint enable unqualified
}
