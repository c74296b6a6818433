import QtQuick
import QtQuick.Controls
import QtTest
import Kivo
import "qrc:/qml/widget"

// The window's navigation over the real router: the title bar's back button, Escape and the
// mouse's back button are one request that a guarded page answers itself; replaceTop keeps the
// depth; a sheet belongs to its page, hidden under a later page and back when that page leaves.
Item {
    id: root
    width: 480
    height: 640

    RouteStack { id: stack; anchors.fill: parent }
    BackRequests { anchors.fill: parent }
    DialogHost { id: host; anchors.fill: parent }

    SignalSpy { id: closed; target: Router; signalName: "dialogClosed" }
    Component {
        id: localPopup
        Popup { modal: true; focus: true; width: 100; height: 100; closePolicy: Popup.CloseOnEscape }
    }

    TestCase {
        name: "RouterShell"
        when: windowShown

        function init() {
            Router.replaceAll("/test/a")
            tryCompare(stack, "depth", 1)
            closed.clear()
        }
        function cleanup() {
            Router.replaceAll("/test/a")
            tryVerify(() => Object.keys(host.popups).length === 0)
        }
        function push(name) {
            Router.push(name)
            tryVerify(() => stack.currentItem && stack.currentItem.routeName === name && !stack.busy)
            tryCompare(stack.currentItem.StackView, "status", StackView.Active)
            return stack.currentItem
        }
        function requestBack(how, page) {
            if (how === "button")
                mouseClick(findChild(page.header, "backButton"))
            else if (how === "escape")
                keyClick(Qt.Key_Escape)
            else
                mouseClick(page, page.width / 2, page.height / 2, Qt.BackButton)
        }
        function openSheet() {
            const uid = Router.pushDialog("sheet", Qt.resolvedUrl("qrc:/qml/widget/BottomSheet.qml"),
                                          { "implicitHeight": 200 })
            tryVerify(() => host.popups[uid] !== undefined && host.popups[uid].opened)
            return uid
        }

        function test_backPaths_data() {
            const rows = []
            for (const how of ["button", "escape", "mouse"]) {
                rows.push({ tag: how + ", plain page", how: how, guarded: false })
                rows.push({ tag: how + ", guarded page", how: how, guarded: true })
            }
            return rows
        }
        function test_backPaths(data) {
            const page = push("/test/b")
            let asked = 0
            const ask = function () { asked++ }
            page.backRequested.connect(ask)
            page.guardsBack = data.guarded
            requestBack(data.how, page)
            if (data.guarded) {
                compare(asked, 1)
                compare(Router.depth, 2)
                compare(stack.currentItem, page)
                // Agreed: the page leaves by itself.
                verify(Router.leave(page.routeUid))
            } else {
                compare(asked, 0)
            }
            tryCompare(stack, "depth", 1)
            compare(Router.currentRoute, "/test/a")
        }

        // The first page has no way back: nothing happens.
        function test_firstPageStays() {
            keyClick(Qt.Key_Escape)
            mouseClick(stack.currentItem, 10, 100, Qt.BackButton)
            compare(Router.depth, 1)
            verify(!findChild(stack.currentItem.header, "backButton").visible)
        }

        function test_replaceTopKeepsTheDepth() {
            push("/test/b")
            const old = stack.currentItem
            Router.replaceTop("/test/c")
            tryVerify(() => stack.currentItem.routeName === "/test/c" && !stack.busy)
            compare(stack.depth, 2)
            compare(Router.depth, 2)
            compare(stack.currentItem.routeUid, Router.topUid)
            verify(old !== stack.currentItem)
            keyClick(Qt.Key_Escape)
            tryCompare(stack, "depth", 1)
            compare(stack.currentItem.routeName, "/test/a")
        }

        // A dialog on top takes the back request: it closes, the page under it stays.
        function test_backClosesTheSheetFirst_data() {
            return [ { tag: "Escape", how: "escape" }, { tag: "router", how: "router" },
                     { tag: "outside click", how: "outside" } ]
        }
        function test_backClosesTheSheetFirst(data) {
            push("/test/b")
            const uid = openSheet()
            const sheet = host.popups[uid]
            compare(sheet.y + sheet.height, root.height) // at the bottom edge
            compare(sheet.background.radius, 5)
            if (data.how === "escape")
                keyClick(Qt.Key_Escape)
            else if (data.how === "router")
                Router.back()
            else
                mouseClick(root, root.width / 2, 10)
            tryCompare(closed, "count", 1)
            compare(closed.signalArguments[0][0], uid)
            compare(closed.signalArguments[0][1], undefined)
            compare(Router.depth, 2)
            compare(Router.dialogOnTop, false)
            compare(stack.currentItem.routeName, "/test/b")
        }

        // A page's own modal popup takes Escape: it closes, the page stays.
        function test_localPopupTakesEscape() {
            const page = push("/test/b")
            const popup = localPopup.createObject(page)
            popup.open()
            tryCompare(popup, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(popup, "visible", false)
            compare(Router.depth, 2)
            popup.destroy()
        }

        function test_sheetResult() {
            const uid = openSheet()
            host.popups[uid].closeWith({ "coupon": 7 })
            tryCompare(closed, "count", 1)
            compare(closed.signalArguments[0][1].coupon, 7)
        }

        // The sheet belongs to page A: hidden while B covers A, shown again when B leaves, and
        // not dismissed by being hidden.
        function test_sheetUnderAPushedPage() {
            const uid = openSheet()
            const sheet = host.popups[uid]
            const b = push("/test/b")
            tryCompare(sheet, "visible", false)
            compare(Router.depth, 3)
            compare(closed.count, 0)
            // Escape is B's: it goes back to A, where the sheet shows again.
            keyClick(Qt.Key_Escape)
            tryCompare(stack, "depth", 1)
            tryCompare(sheet, "opened", true)
            compare(closed.count, 0)
            compare(Router.dialogOnTop, true)
            keyClick(Qt.Key_Escape)
            tryCompare(closed, "count", 1)
            compare(Router.depth, 1)
        }
    }
}
