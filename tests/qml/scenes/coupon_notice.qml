import QtQuick
import Kivo
// The new-coupon notice over the home colour. The argument after "--" is how many coupons (2
// or 5: the list's height grows to 184, then stops at 230 and scrolls).
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property int count: Number(argv[argv.length - 1]) || 2
    readonly property var all: [
        { id: 51, type: 1, state: 0, title: "PRO 年付 8 折", discount: "80", amount: 20000, expiresAt: "2999-06-30 23:59:59", updatedAt: "" },
        { id: 52, type: 0, state: 0, title: "新用戶立減 5 元", discount: "500", amount: 1000, expiresAt: "2999-07-15 23:59:59", updatedAt: "" },
        { id: 53, type: 0, state: 0, title: "無門檻 2.50 元", discount: "250", amount: 0, expiresAt: "2999-08-01", updatedAt: "" },
        { id: 54, type: 1, state: 0, title: "季付 0.5 折", discount: "05", amount: 0, expiresAt: "2999-09-01", updatedAt: "" },
        { id: 55, type: 0, state: 0, title: "滿 300 元減 30 元", discount: "3000", amount: 30000, expiresAt: "2999-10-01", updatedAt: "" }
    ]
    Component.onCompleted: AppAlertDialog.alert({
        contentSource: "qrc:/qml/pages/widget/NewCouponList.qml",
        contentProperties: { coupons: all.slice(0, count), listHeight: count > 3 ? 230 : 92 * count },
        padding: 14,
        okLabel: "查看",
        cancelLabel: "關閉"
    })
}
