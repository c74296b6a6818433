import QtQuick
import QtTest
import Kivo
import "qrc:/qml/pages"

// The coupons screen over a real controller and a scripted server: each tab's cards and their
// texts, "使用" on usable cards only and where it leads, and a tab with nothing in it.
Item {
    id: root
    width: 480
    height: 900

    Component {
        id: couponsPage
        CouponsPage { anchors.fill: parent }
    }
    SignalSpy {
        id: pushed
        target: Router
        signalName: "pushed"
    }

    TestCase {
        name: "CouponsPage"
        when: windowShown

        function coupon(id, type, state, discount, amount, expiresIn, updatedIn, title) {
            return { id: id, type: type, state: state, title: title || "優惠券 " + id, discount: discount,
                     amount: amount, expiresIn: expiresIn, updatedIn: updatedIn || 0 }
        }
        function open(coupons) {
            const ctrl = TestOps.couponsController(root, coupons)
            const page = createTemporaryObject(couponsPage, root, {"controller": ctrl})
            tryVerify(() => ctrl.future !== null && ctrl.future.finished, 5000)
            tryVerify(() => findChild(page, "tab0") !== null)
            return page
        }
        function card(page, tab, index) {
            page.tabIndex = tab
            const list = findChild(findChild(page, "tab" + tab), "couponList")
            verify(list)
            list.forceLayout()
            const item = findChild(list, "coupon_" + index)
            verify(item, "tab " + tab + " card " + index)
            return item
        }
        function status(item) { return findChild(item, "statusText") }

        function test_tabs() {
            const page = open([
                coupon(21, 1, 0, "85", 0, 3 * 3600),
                coupon(22, 0, 0, "550", 2999, 10 * 86400, 0, "<b>粗體</b>"),
                coupon(23, 0, 1, "500", 0, 86400, -100),
                coupon(24, 1, 2, "90", 0, -100),
                coupon(25, 0, 3, "300", 0, -50),
                coupon(26, 0, 7, "300", 0, 86400)
            ])
            const ctrl = page.controller
            compare(ctrl.coupons.length, 2)
            compare(ctrl.used.length, 1)
            compare(ctrl.expired.length, 2) // state 7 is not shown

            const soon = card(page, 0, 0)
            compare(status(soon).text, "今日到期")
            verify(Qt.colorEqual(status(soon).color, Theme.error))
            verify(findChild(soon, "useButton"))
            const amountOff = card(page, 0, 1)
            compare(findChild(amountOff, "discountFigure").text, "5.50")
            compare(findChild(amountOff, "condition").text, "滿29元可用")
            verify(!Qt.colorEqual(status(amountOff).color, Theme.error))

            const used = card(page, 1, 0)
            compare(status(used).text, "已使用")
            compare(findChild(used, "useButton"), null)

            compare(status(card(page, 2, 0)).text, "已失效")
            const expired = card(page, 2, 1)
            compare(status(expired).text, "已過期")
            compare(findChild(expired, "discountFigure").text, "9")
            compare(findChild(expired, "useButton"), null)

            pushed.clear()
            mouseClick(findChild(card(page, 0, 0), "useButton"))
            compare(pushed.count, 1)
            verify(String(pushed.signalArguments[0][0]).endsWith("PlansPage.qml"))
        }

        function test_emptyTab() {
            const page = open([coupon(31, 0, 1, "500", 0, 86400)])
            verify(findChild(findChild(page, "tab0"), "couponsEmpty").visible)
            verify(!findChild(findChild(page, "tab1"), "couponsEmpty").visible)
        }
    }
}
