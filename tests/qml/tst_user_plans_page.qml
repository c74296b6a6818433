import QtQuick
import QtTest
import Kivo
import KivoTest
import "qrc:/qml/pages"
import "qrc:/qml/widget"
import "user_plans_fixture.js" as Fixture

// The user plans screen over a real controller and user service and a scripted server: the
// cards as drawn (the plan in use filled, the bar, the buttons in offer order), the upgrade sheet
// leading to the payment, a refused upgrade, and the empty view.
Item {
    id: root
    width: 960
    height: 1000

    Component { id: userPlansPage; UserPlansPage { anchors.fill: parent } }
    SignalSpy { id: pushed; target: Router; signalName: "pushed" }
    SignalSpy { id: notices; target: Messenger; signalName: "noticeRequested" }
    DialogHost { id: host; anchors.fill: parent }
    NoticeLayer { anchors.fill: parent; z: 20 }
    SignalSpy { id: opened; target: Router; signalName: "dialogOpened" }
    SignalSpy { id: closed; target: Router; signalName: "dialogClosed" }

    TestCase {
        name: "UserPlansPage"
        when: windowShown

        function open(fixture) {
            const ctrl = TestOps.userPlansController(root, fixture)
            const page = createTemporaryObject(userPlansPage, root, {"controller": ctrl})
            tryVerify(() => page.current !== null && page.current.finished, 5000)
            wait(0)
            return page
        }
        function child(parent, name) {
            const item = findChild(parent, name)
            verify(item, name)
            return item
        }
        function buttonTexts(card) {
            const flow = child(card, "upgradeButtons")
            if (!flow.visible)
                return []
            const buttons = []
            for (let i = 0; i < flow.children.length; ++i) {
                const b = flow.children[i]
                if (b.objectName.startsWith("upgradeButton_"))
                    buttons.push(b)
            }
            buttons.sort((a, b) => a.x - b.x)
            return buttons.map(b => b.text)
        }
        // Taps the card's upgrade button: its sheet slides up at the bottom edge.
        function openSheet(page, card, upgradeType) {
            opened.clear()
            mouseClick(child(child(page, card), "upgradeButton_" + upgradeType))
            tryCompare(opened, "count", 1)
            const uid = opened.signalArguments[0][0]
            tryVerify(() => host.popups[uid] !== undefined && host.popups[uid].opened)
            const sheet = host.popups[uid]
            compare(sheet.objectName, "upgradeSheet")
            tryCompare(sheet, "y", root.height - sheet.height)
            sheets.push(sheet)
            return sheet
        }
        // A modal sheet takes the clicks until it has slid away.
        property var sheets: []
        function cleanup() {
            for (const sheet of sheets)
                tryVerify(() => !sheet || !sheet.visible)
            sheets = []
        }
        function payPushes() {
            const found = []
            for (let i = 0; i < pushed.count; ++i) {
                if (String(pushed.signalArguments[i][0]).endsWith("PayPage.qml"))
                    found.push(pushed.signalArguments[i][1].args)
            }
            return found
        }

        function test_demoCards() {
            const page = open(Fixture.demo())
            compare(page.title, "套餐")
            const pro = child(page, "userPlanCard_0")
            const free = child(page, "userPlanCard_1")
            compare(child(pro, "planName").text, "PRO")
            compare(child(pro, "planName").textFormat, Text.PlainText)
            compare(pro.color, Theme.primaryContainer)
            compare(pro.border.width, 0)
            verify(free.border.width > 0)
            compare(free.radius, 12)
            verify(/^於 \d{4}-\d\d-\d\d \d\d:\d\d:\d\d 重置$/.test(child(pro, "resets").text))
            verify(child(pro, "resets").visible)
            verify(!child(free, "resets").visible) // also of state 0, but not the plan in use
            compare(child(pro, "devices").text, "3台設備")
            compare(child(pro, "usedText").text, "已用 12.0GB")
            compare(child(pro, "remainingText").text, "剩餘 88.0GB / 共 100GB")
            const bar = child(pro, "usageBar")
            verify(bar.visible)
            fuzzyCompare(child(pro, "usageFill").width, bar.width * 0.12, 1)
            verify(!child(free, "usageBar").visible)
            compare(child(free, "expires").text, "無期限")
            verify(!child(free, "expiredTag").visible)
            compare(buttonTexts(pro), ["升級PREMIUM"])
            compare(buttonTexts(free), []) // an upgrade type without a name offers nothing
        }

        function test_mixedCards() {
            const page = open(Fixture.mixed())
            const lite = child(page, "userPlanCard_0")
            compare(buttonTexts(lite), ["升級PRO", "升級PREMIUM"])
            // More used than the quota: the bar is full, not past its end.
            compare(child(lite, "usageFill").width, child(lite, "usageBar").width)
            compare(child(lite, "remainingText").text, "剩餘 0MB / 共 50GB")

            const expired = child(page, "userPlanCard_1")
            verify(child(expired, "expiredTag").visible)
            compare(child(expired, "expiredTag").text, "已過期")
            verify(child(expired, "expiredTag").y < child(expired, "expires").y)
            verify(child(expired, "expires").parent.opacity < 1)
            compare(buttonTexts(expired), [])
            verify(!child(expired, "resets").visible)

            const waiting = child(page, "userPlanCard_2")
            compare(child(waiting, "expires").text, "2小時")
            verify(waiting.border.width > 0)
        }

        function test_upgradeSheetToPayment() {
            const page = open(Fixture.demo())
            pushed.clear()
            closed.clear()
            let sheet = openSheet(page, "userPlanCard_0", 2)
            compare(child(sheet.contentItem, "sheetTitle").text, "升級為PREMIUM")
            compare(child(sheet.contentItem, "sheetPrice").text, "15.00")
            compare(child(sheet.contentItem, "sheetPrice").font.pixelSize, 32)
            compare(sheet.background.radius, 5)
            keyClick(Qt.Key_Escape)
            tryCompare(closed, "count", 1)
            tryVerify(() => !sheet.visible)
            compare(payPushes(), [])

            sheet = openSheet(page, "userPlanCard_0", 2)
            mouseClick(child(sheet.contentItem, "payButton"))
            tryCompare(closed, "count", 2)
            tryVerify(() => payPushes().length === 1, 5000)
            const args = payPushes()[0]
            compare(args.name, "升級套餐PREMIUM")
            compare(args.amount, 1500) // the offer's: the answer has none
            compare(args.outTradeNo, Fixture.payment.outTradeNo)
        }

        function test_refusedUpgradeStays() {
            const fixture = Fixture.demo()
            fixture.refusal = -404
            const page = open(fixture)
            pushed.clear()
            notices.clear()
            const sheet = openSheet(page, "userPlanCard_0", 2)
            mouseClick(child(sheet.contentItem, "payButton"))
            tryVerify(() => notices.count > 0, 5000)
            compare(notices.signalArguments[0][0], "套餐不存在或無法升級")
            compare(payPushes(), [])
            verify(child(page, "userPlanCard_0").visible)
        }

        function test_empty() {
            const page = open({ plans: [], offers: {} })
            compare(child(page, "emptyText").text, "暫無套餐")
            verify(child(page, "emptyText").visible)
        }
    }
}
