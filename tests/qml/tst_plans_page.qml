import QtQuick
import QtQuick.Controls
import QtTest
import Kivo
import KivoTest
import "qrc:/qml/pages"
import "qrc:/qml/widget"
import "plans_fixture.js" as Fixture

// The plans screen over a real controller and a scripted server: the cards' prices, the purchase
// sheet with the coupon choice above it, the compare page opening by itself, and the screens
// with one tab or nothing to show.
Item {
    id: root
    width: 960
    height: 1400 // every card of a tab in view, so that clicks reach them

    Component {
        id: plansPage
        PlansPage { anchors.fill: parent }
    }
    Component {
        id: couponPage
        SelectCouponPage { anchors.fill: parent }
    }
    DialogHost { id: host; anchors.fill: parent }
    readonly property Item overlay: Overlay.overlay
    SignalSpy {
        id: pushed
        target: Router
        signalName: "pushed"
    }

    TestCase {
        name: "PlansPage"
        when: windowShown

        // The screen after its first load; the compare page that opens by itself is closed
        // unless keepCompare.
        function open(fixture, keepCompare) {
            const ctrl = TestOps.plansController(root, fixture)
            const page = createTemporaryObject(plansPage, root, {"controller": ctrl})
            tryVerify(() => ctrl.future !== null && ctrl.future.finished, 5000)
            wait(0)
            if (page.comparePage && !keepCompare) {
                const popup = page.comparePage
                popup.close()
                tryVerify(() => !popup.visible)
            }
            return page
        }
        function text(parent, name) {
            const item = findChild(parent, name)
            verify(item, name)
            return item.text
        }
        // The purchase sheet, once it is open.
        function openedSheet() {
            let sheet = null
            tryVerify(() => {
                for (const uid in host.popups) {
                    if (host.popups[uid].objectName === "purchaseSheet")
                        sheet = host.popups[uid]
                }
                return sheet !== null && sheet.opened
            })
            return sheet
        }
        function sheetGone() {
            return !Object.values(host.popups).some(p => p.objectName === "purchaseSheet")
        }
        function clickOn(parent, name) {
            const item = findChild(parent, name)
            verify(item, name)
            mouseClick(item)
        }

        function test_cardsSheetAndCouponChoice() {
            const page = open(Fixture.demo())
            const ctrl = page.controller
            compare(ctrl.planType, "1")
            const card = findChild(page, "planCard_6")
            verify(card.visible)
            verify(!findChild(page, "planCard_7").visible) // PREMIUM: another tab
            compare(text(card, "planPrice"), "¥300.00   ¥24.65/月")
            verify(findChild(card, "planPrice").font.strikeout)
            compare(text(card, "planNewPrice"), "¥240.00   ¥19.72/月")
            compare(text(card, "planSavedTag"), "已減¥60.00")
            compare(text(card, "planDetails"), "贈送100GB高速流量/月\n3台設備")

            clickOn(card, "buyButton")
            const sheet = openedSheet()
            compare(ctrl.couponIndex, 0)
            compare(text(sheet.contentItem, "couponChoice"), "-¥60.00")
            compare(text(sheet.contentItem, "sheetPrice"), "240.00")
            compare(sheet.background.radius, 5)

            pushed.clear()
            clickOn(sheet.contentItem, "couponButton")
            compare(pushed.count, 1)
            const args = pushed.signalArguments[0][1].args
            compare(args.plan_id, 6)
            compare(args.coupon_idx, 0)
            // The coupon choice covers the plans screen, and its sheet with it.
            compare(Router.currentRoute, "/plans/coupons")
            tryCompare(sheet, "visible", false)
            const choice = createTemporaryObject(couponPage, root, {"controller": ctrl, "args": args})
            compare(text(choice, "usableHeading"), "可用優惠券（2）")
            compare(text(choice, "unusableHeading"), "不可用優惠券（1）")
            const radio = findChild(findChild(choice, "usableCoupon_0"), "couponRadio")
            verify(radio.checked)
            mouseClick(radio) // the chosen one again: none chosen
            compare(ctrl.couponIndex, -1)
            verify(!radio.checked)
            choice.destroy()
            Router.back() // back to the sheet
            tryCompare(sheet, "opened", true)
            compare(text(sheet.contentItem, "couponChoice"), "2張可用")
            compare(text(sheet.contentItem, "sheetPrice"), "300.00")

            // The other coupon instead.
            Router.push("/plans/coupons", {}, {"plan_id": 6, "coupon_idx": -1})
            tryCompare(sheet, "visible", false)
            const again = createTemporaryObject(couponPage, root, {"controller": ctrl, "args": {"plan_id": 6, "coupon_idx": -1}})
            mouseClick(findChild(findChild(again, "usableCoupon_1"), "couponRadio"))
            compare(ctrl.couponIndex, 1)
            again.destroy()
            Router.back()
            tryCompare(sheet, "opened", true)
            compare(text(sheet.contentItem, "couponChoice"), "-¥5.00")
            compare(text(sheet.contentItem, "sheetPrice"), "295.00")

            keyClick(Qt.Key_Escape)
            tryVerify(() => sheetGone())
        }

        // "支付" closes the sheet and buys with the chosen coupon; a dismissed sheet buys nothing.
        function test_sheetPays() {
            const page = open(Fixture.demo())
            clickOn(findChild(page, "planCard_6"), "buyButton")
            let sheet = openedSheet()
            page.controller.couponIndex = 1
            pushed.clear()
            clickOn(sheet.contentItem, "payButton")
            tryVerify(() => sheetGone())
            tryCompare(Router, "currentRoute", "/pay", 5000)
            compare(pushed.signalArguments[0][1].args.name, "PRO 年付")
            Router.pop()
            // The order's busy dialog has faded out.
            tryVerify(() => Array.from(root.overlay.children).every(c => !c.visible))

            clickOn(findChild(page, "planCard_6"), "buyButton")
            sheet = openedSheet()
            pushed.clear()
            mouseClick(root, 10, 10) // outside the sheet
            tryVerify(() => sheetGone())
            wait(50)
            compare(pushed.count, 0)
        }

        function test_noCouponsForThePlan() {
            const page = open(Fixture.demo())
            const card = findChild(page, "planCard_4") // PRO 月付, 3000: below both minimums but one
            const ranked = page.controller.rankedCoupons["4"]
            compare(ranked.usable.length, 1)
            page.controller.planType = "2"
            const premium = findChild(page, "planCard_7") // 5800: 5 yuan off usable
            verify(premium.visible)
            const lite = findChild(page, "planCard_2")
            verify(!lite.visible)
            // LITE 月付 at 1800 has the 5-yuan coupon (minimum 1000) only.
            page.controller.planType = "5"
            tryVerify(() => lite.visible)
            compare(text(lite, "planDetails"), "2台設備")
        }

        function test_sheetWithoutUsableCoupons() {
            const fixture = Fixture.demo()
            fixture.coupons = [Fixture.coupon(21, 0, "滿 600 元減 50 元", "5000", 60000, 86400)]
            const page = open(fixture)
            const card = findChild(page, "planCard_6")
            verify(!findChild(card, "planPrice").font.strikeout)
            verify(!findChild(card, "planNewPrice").visible)
            clickOn(card, "buyButton")
            const sheet = openedSheet()
            compare(page.controller.couponIndex, -1)
            compare(text(sheet.contentItem, "couponChoice"), "無可用")
            compare(text(sheet.contentItem, "sheetPrice"), "300.00")
            mouseClick(root, 10, 10) // outside the sheet
            tryVerify(() => sheetGone())
        }

        function test_compareOpensByItselfOnce() {
            const page = open(Fixture.demo(), true)
            tryVerify(() => page.comparePage !== null && page.comparePage.opened)
            const popup = page.comparePage
            compare(popup.tabs.length, 3)
            keyClick(Qt.Key_Escape)
            tryVerify(() => page.comparePage === null || !popup.visible)
            page.comparePage = null
            page.update(true) // a reload of the same visit
            tryVerify(() => page.controller.future.finished)
            wait(50)
            compare(page.comparePage, null)
            verify(findChild(page, "compareButton").visible)
        }

        function test_oneTab() {
            const fixture = Fixture.demo()
            fixture.plans = fixture.plans.filter(p => p.type === 2)
            const page = open(fixture)
            verify(!findChild(page, "planTabs").visible)
            compare(page.controller.planType, "2")
            verify(findChild(page, "planCard_7").visible)
            verify(findChild(page, "planCard_8").visible)
            compare(page.comparePage, null) // no choice of tabs: nothing to compare by itself
        }

        function test_nothingToShow_data() {
            return [
                { tag: "no plans", plans: [] },
                { tag: "only a data pack", plans: [Fixture.plan(9, 3, "流量包 50GB", 50, 0, 30, 1200, null)] }
            ]
        }
        function test_nothingToShow(data) {
            const fixture = Fixture.demo()
            fixture.plans = data.plans
            const page = open(fixture)
            tryVerify(() => page.controller.future.finished)
            const empty = findChild(page, "emptyText")
            verify(empty)
            tryVerify(() => empty.visible)
            compare(empty.text, "暫無套餐")
            verify(!findChild(page, "compareButton").visible || data.plans.length > 0)
        }

        function test_serverTextIsPlain() {
            const fixture = Fixture.demo()
            fixture.plans = [Fixture.plan(6, 1, "<b>PRO</b><img src=\"http://127.0.0.1:9/x.png\">", 100, 3, 365,
                                          30000, "<i>熱門</i>")]
            const page = open(fixture)
            const card = findChild(page, "planCard_6")
            const title = findChild(card, "planTitle")
            compare(title.textFormat, Text.PlainText)
            verify(title.text.indexOf("<b>PRO</b>") === 0)
        }
    }
}
