import QtQuick
import QtTest
import Kivo
import KivoTest
import "qrc:/qml/pages"
import "orders_fixture.js" as Fixture

// The orders screen over a real controller and a scripted server: the four tabs and their
// cards, the empty views, and paying an unpaid order again.
Item {
    id: root
    width: 960
    height: 1000

    Component { id: ordersPage; OrdersPage { anchors.fill: parent } }
    SignalSpy { id: pushed; target: Router; signalName: "pushed" }

    TestCase {
        name: "OrdersPage"
        when: windowShown

        function open(fixture) {
            const ctrl = TestOps.ordersController(root, fixture)
            const page = createTemporaryObject(ordersPage, root, {"controller": ctrl})
            tryVerify(() => page.current !== null && page.current.finished, 5000)
            wait(0)
            return page
        }
        // The ids of the cards on the tab shown.
        function shownIds(page) {
            const lists = []
            collect(page, "orderList", lists)
            const list = lists.find(l => l.visible && l.parent.parent.visible)
            if (!list)
                return []
            const ids = []
            for (let i = 0; i < list.count; ++i) {
                list.currentIndex = i
                ids.push(list.currentItem.modelData.id)
            }
            return ids
        }
        function collect(item, name, out) {
            if (item.objectName === name)
                out.push(item)
            for (let i = 0; i < item.children.length; ++i)
                collect(item.children[i], name, out)
        }
        function card(page, id) {
            const found = findChild(page, "orderCard_" + id)
            verify(found, "orderCard_" + id)
            return found
        }

        function test_tabs() {
            const page = open(Fixture.demo())
            const tabs = findChild(page, "tabs")
            compare(tabs.count, 4)
            const labels = []
            for (let i = 0; i < tabs.count; ++i)
                labels.push(tabs.itemAt(i).text)
            compare(labels, ["全部", "已支付", "支付中", "已取消"])
            compare(shownIds(page), [14, 13, 12, 11, 10])

            const unpaid = card(page, 14)
            verify(findChild(unpaid, "repayButton").visible)
            verify(!findChild(unpaid, "orderState").visible)
            compare(findChild(unpaid, "orderAmount").text, "¥30.00")
            compare(findChild(unpaid, "orderName").textFormat, Text.PlainText)
            verify(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/.test(findChild(unpaid, "orderTime").text))
            const states = { 13: "已支付", 12: "已退款", 11: "已取消", 10: "" }
            for (const id in states) {
                const c = card(page, id)
                verify(!findChild(c, "repayButton").visible)
                compare(findChild(c, "orderState").text, states[id])
            }

            const expected = [[13], [14], [11]]
            for (let i = 1; i <= 3; ++i) {
                page.tabIndex = i
                tryCompare(shownIds(page), "length", expected[i - 1].length)
                compare(shownIds(page), expected[i - 1])
            }
        }

        function test_everyTabEmpty() {
            const fixture = Fixture.demo()
            fixture.orders = []
            const page = open(fixture)
            for (let i = 0; i < 4; ++i) {
                page.tabIndex = i
                const views = []
                collect(page, "emptyText", views)
                const shown = views.filter(v => v.visible && v.parent.parent.parent.parent.visible)
                compare(shown.length, 1, "tab " + i)
                compare(shown[0].text, "暫無訂單")
            }
        }

        // "去支付": the server reopens the payment; the payment screen gets the order's name and,
        // as the answer lacks it, the order's amount.
        function test_payAgain() {
            const page = open(Fixture.demo())
            pushed.clear()
            mouseClick(findChild(card(page, 14), "repayButton"))
            tryCompare(pushed, "count", 1, 5000)
            compare(pushed.signalArguments[0][0], "qrc:/qml/pages/PayPage.qml")
            const args = pushed.signalArguments[0][1].args
            compare(args.name, "PRO 月付")
            compare(args.amount, 3000)
            compare(args.outTradeNo, "KV2024122400000014")
            Router.pop()
        }
    }
}
