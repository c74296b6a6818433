import QtQuick
import QtQuick.Controls
import QtTest
import Kivo
import KivoTest
import "qrc:/qml/pages"
import "qrc:/qml/widget"

// The payment screen over a real controller and a scripted server: what it shows for each kind
// of payment, its width, the busy "已完成付款", the three ways back, and the enlarged code.
Item {
    id: root
    width: 960
    height: 1000

    StackView { id: stack; anchors.fill: parent }
    BackRequests { anchors.fill: parent }
    DialogHost { id: host; anchors.fill: parent }
    Component { id: payPage; PayPage { routeName: "/pay" } }

    readonly property var payment: ({
        "name": "PRO 年付", "amount": 24000, "paymentChannel": "alipay", "paymentType": "qrcode",
        "outTradeNo": "KV2024122400000012", "data": "https://pay.kivo.test/pay/KV2024122400000012",
        "qrData": "https://qr.alipay.com/bax03431"
    })

    TestCase {
        name: "PayPage"
        when: windowShown

        function open(changes, fixture) {
            const args = Object.assign({}, root.payment, changes || {})
            const ctrl = TestOps.payController(stack, args, fixture || {})
            Router.push("/pay") // the route, so that the page counts as the one on top
            const page = stack.push(payPage, {"controller": ctrl, "routeUid": Router.topUid}, StackView.Immediate)
            tryCompare(page.StackView, "status", StackView.Active)
            // Laid out: the code block below the name, the last button below the first.
            tryVerify(() => findChild(page, "codeBlock").y > 0 && findChild(page, "paidButton").y > 0)
            waitForRendering(page)
            return page
        }
        function cleanup() {
            for (let i = 0; i < 10; ++i)
                AppAlertDialog.close()
            tryVerify(() => Object.keys(host.popups).length === 0)
            stack.clear(StackView.Immediate)
            Router.pop()
        }
        function text(page, name) {
            const item = findChild(page, name)
            verify(item, name)
            return item.text
        }

        function test_kinds_data() {
            return [
                { tag: "code, alipay", changes: {}, caption: "請使用支付寶掃碼支付", app: "",
                  code: "https://qr.alipay.com/bax03431" },
                { tag: "code, wechatpay, no qrData", changes: { "paymentChannel": "wechatpay", "qrData": undefined },
                  caption: "請使用微信掃碼支付", app: "", code: "https://pay.kivo.test/pay/KV2024122400000012" },
                { tag: "page, unionpay", changes: { "paymentChannel": "unionpay", "paymentType": "h5" },
                  caption: "請在瀏覽器或APP中完成支付", app: "使用雲閃付APP付款", code: "https://qr.alipay.com/bax03431" },
            ]
        }
        function test_kinds(data) {
            const page = open(data.changes)
            compare(page.title, "支付")
            compare(text(page, "payName"), "PRO 年付")
            compare(findChild(page, "payName").textFormat, Text.PlainText)
            compare(text(page, "payAmount"), "¥240.00")
            compare(text(page, "payCaption"), data.caption)
            const app = findChild(page, "appPayButton")
            compare(app.visible, data.app !== "")
            if (data.app !== "")
                compare(app.text, data.app)
            verify(findChild(page, "browserPayButton").visible)
            verify(findChild(page, "paidButton").visible)
            compare(findChild(page, "qrCode").text, data.code)
        }

        // In a wide window the screen keeps to 450, the code inset 64 on each side.
        function test_keepsToAReadableWidth() {
            const page = open()
            const block = findChild(page, "codeBlock")
            compare(block.width, 450)
            const code = findChild(page, "qrCode")
            compare(code.width, 450 - 128)
            compare(code.height, 450 - 128)
            verify(code.modules > 0)
        }

        function test_paidButtonIsBusyWhileItChecks() {
            const page = open({}, {"queryDelayMs": 400})
            const button = findChild(page, "paidButton")
            mouseClick(button)
            tryVerify(() => button.busy)
            compare(button.text, "")
            mouseClick(button) // nothing queued
            tryCompare(Router, "currentDialogName", "訂單支付遇到問題？", 3000)
            verify(!button.busy)
            compare(button.text, "已完成付款")
        }

        function test_backAsksFirst_data() {
            return [ { tag: "back button", how: "button" }, { tag: "Escape", how: "escape" },
                     { tag: "mouse back button", how: "mouse" } ]
        }
        function test_backAsksFirst(data) {
            const page = open()
            if (data.how === "button")
                mouseClick(findChild(page.header, "backButton"))
            else if (data.how === "escape")
                keyClick(Qt.Key_Escape)
            else
                mouseClick(page, page.width / 2, page.height / 2, Qt.BackButton)
            compare(Router.currentDialogName, "退出支付嗎？")
            // Escape now answers the question (dismissal: stay), it does not ask again.
            keyClick(Qt.Key_Escape)
            tryCompare(Router, "currentDialogName", "/pay")
            compare(stack.depth, 1)
        }

        function test_codeEnlarges() {
            const page = open()
            const depth = Router.depth
            mouseClick(findChild(page, "qrCode"))
            compare(Router.depth, depth + 1)
            tryVerify(() => Object.keys(host.popups).length === 1)
            const popup = host.popups[Object.keys(host.popups)[0]]
            tryCompare(popup, "opened", true)
            compare(findChild(popup.contentItem, "largeQrCode").text, "https://qr.alipay.com/bax03431")
            mouseClick(popup.contentItem)
            tryCompare(Router, "depth", depth)
        }
    }
}
