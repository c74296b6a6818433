import QtQuick
import Kivo
import "qrc:/qml/pages"
// The coupons screen over a real controller and a scripted server. The argument after "--" is
// the tab (0-2), or "empty" for a user without coupons. One title carries markup, which must
// show as typed.
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property string view: argv[argv.length - 1]
    function coupon(id, type, state, title, discount, amount, expiresIn, updatedIn) {
        return { id: id, type: type, state: state, title: title, discount: discount, amount: amount,
                 expiresIn: expiresIn, updatedIn: updatedIn || 0 }
    }
    readonly property var coupons: view === "empty" ? [] : [
        coupon(41, 1, 0, "PRO 年付 8.5 折", "85", 20000, 3 * 3600),
        coupon(42, 0, 0, "新用戶立減 5.50 元 <b>限時</b>", "550", 2999, 20 * 86400),
        coupon(43, 0, 0, "無門檻 10 元券，所有套餐皆可使用，購買時自動帶入最划算的一張", "1000", 0, 40 * 86400),
        coupon(44, 0, 1, "首購立減 5 元", "500", 1000, 86400, -3600),
        coupon(45, 1, 1, "續費 9 折", "90", 0, 86400, -86400),
        coupon(46, 1, 2, "季付 9 折", "90", 0, -3600),
        coupon(47, 0, 3, "活動券 30 元", "3000", 10000, 5 * 86400)
    ]
    CouponsPage {
        id: page
        anchors.fill: parent
        controller: TestOps.couponsController(scene, scene.coupons)
        Component.onCompleted: page.tabIndex = Number(scene.view) || 0
    }
}
