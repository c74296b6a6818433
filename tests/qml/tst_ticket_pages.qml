import QtQuick
import QtQuick.Controls
import QtTest
import Kivo
import "qrc:/qml/pages"

// The ticket list and detail screens over stand-in controllers: which tickets each tab shows,
// the empty tab, loads the controller starts itself, texts from the back end shown as typed,
// and the detail's actions by state.
Item {
    id: root
    width: 480
    height: 760

    function ticket(id, title, state) {
        const labels = { 0: "待回復", 1: "已回復", 2: "已關閉" }
        return { ticketId: id, title: title, content: "", state: state, stateLabel: labels[state] || "",
                 createdAt: "2024-06-21 21:14:03", updatedAt: "", responses: [] }
    }
    QtObject {
        id: listCtrl
        property var all: [root.ticket(9, "<b>粗</b>", 0), root.ticket(8, "b", 1), root.ticket(7, "c", 5)]
        property var waiting: [all[0]]
        property var replied: [all[1]]
        property var closed: []
        property var future: null
        property int loads: 0
        function load(force) { loads++; future = TestOps.resolved(true); return future }
    }
    QtObject {
        id: detailCtrl
        property string id: "9"
        property var ticket: ({ state: -1, stateLabel: "", title: "", content: "", createdAt: "", responses: [] })
        readonly property bool closable: ticket.state === 0 || ticket.state === 1
        property int asks: 0
        function load() { return TestOps.resolved(true) }
        function askClose() { asks++ }
    }
    Component { id: listPage; TicketPage { anchors.fill: parent; controller: listCtrl } }
    Component { id: detailPage; TicketDetailPage { anchors.fill: parent; controller: detailCtrl } }
    FontMetrics { id: metrics; font.pixelSize: 16; font.bold: true }

    TestCase {
        name: "TicketPages"
        when: windowShown

        function cleanup() { Router.replaceAll("/startup") }
        function cards(page, tab) { return findChild(findChild(page, "tab" + tab), "ticketList").count }

        function test_tabsShowTheirLists() {
            const page = createTemporaryObject(listPage, root)
            tryVerify(() => findChild(page, "tab0") !== null)
            compare(cards(page, 0), 3)
            compare(cards(page, 1), 1)
            compare(cards(page, 2), 1)
            compare(cards(page, 3), 0)
            page.tabIndex = 3
            verify(findChild(findChild(page, "tab3"), "ticketsEmpty").visible)
            mouseClick(findChild(findChild(page, "tab3"), "createLink"))
            compare(Router.currentRoute, "/support/tickets/create")
        }

        // A state without a label shows none; a title with markup shows as typed.
        function test_cardTexts() {
            const page = createTemporaryObject(listPage, root)
            tryVerify(() => findChild(page, "tab0") !== null)
            const list = findChild(findChild(page, "tab0"), "ticketList")
            list.forceLayout()
            const first = list.itemAtIndex(0)
            const unknown = list.itemAtIndex(2)
            compare(findChild(first, "ticketState").text, "待回復")
            compare(findChild(unknown, "ticketState").text, "")
            const title = findChild(first, "ticketTitle")
            compare(title.text, "<b>粗</b>")
            verify(title.contentWidth > metrics.advanceWidth("<b>粗"))
            mouseClick(first)
            compare(Router.currentRoute, "/support/tickets/detail")
        }

        // A load the controller starts after a change elsewhere shows its busy view, then the
        // tab that was open.
        function test_controllerReloadShows() {
            const page = createTemporaryObject(listPage, root)
            tryVerify(() => findChild(page, "tab0") !== null)
            page.tabIndex = 1
            const loads = listCtrl.loads
            const pending = TestOps.running()
            listCtrl.future = pending
            verify(page.loading)
            verify(!findChild(page, "refreshButton").visible)
            verify(findChild(page, "busyView").visible)
            listCtrl.future = TestOps.resolved(true)
            verify(!page.loading)
            tryVerify(() => findChild(page, "tab1") !== null)
            compare(page.tabIndex, 1)
            compare(listCtrl.loads, loads) // shown, not loaded a second time
        }

        function test_detailActionsByState_data() {
            return [
                { tag: "waiting", state: 0, label: "待回復", closable: true },
                { tag: "replied", state: 1, label: "已回復", closable: true },
                { tag: "closed", state: 2, label: "已關閉", closable: false },
                { tag: "unknown", state: 7, label: "", closable: false }
            ]
        }
        function test_detailActionsByState(data) {
            detailCtrl.ticket = { state: data.state, stateLabel: data.label, title: "t", content: "c",
                                  createdAt: "2024-06-21", responses: [] }
            const page = createTemporaryObject(detailPage, root)
            tryVerify(() => findChild(page, "stateBadge") !== null)
            verify(findChild(page, "replyButton").visible)
            compare(findChild(page, "closeButton").visible, data.closable)
            const badge = findChild(page, "stateBadge")
            compare(badge.color, data.closable ? Theme.primary : Theme.outline)
            if (data.closable) {
                mouseClick(findChild(page, "closeButton"))
                compare(detailCtrl.asks, 1)
                detailCtrl.asks = 0
            }
        }

        // Texts from the back end are plain, keep their line breaks and follow the ticket.
        function test_detailTextsAndReplies() {
            detailCtrl.ticket = { state: 1, stateLabel: "已回復", title: "<i>標題</i>", content: "一\n二<br>三",
                                  createdAt: "2024-06-21", responses: [
                                      { mine: false, author: "客服", content: "<b>您好</b>", createdAt: "x" },
                                      { mine: true, author: "我", content: "謝謝", createdAt: "y" }] }
            const page = createTemporaryObject(detailPage, root)
            tryVerify(() => findChild(page, "ticketContent") !== null)
            compare(findChild(page, "ticketTitle").textFormat, TextEdit.PlainText)
            const content = findChild(page, "ticketContent")
            compare(content.getText(0, content.length), "一\n二<br>三")
            compare(content.lineCount, 2)
            const reply = findChild(page, "replyContent")
            compare(reply.getText(0, reply.length), "<b>您好</b>")
            compare(findChild(page, "replyAuthor").text, "客服")
            detailCtrl.ticket = Object.assign({}, detailCtrl.ticket, { state: 0, stateLabel: "待回復" })
            compare(findChild(page, "stateBadge").children[0].text, "待回復")
        }
    }
}
