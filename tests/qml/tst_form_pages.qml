import QtQuick
import QtQuick.Controls
import QtTest
import Kivo
import "qrc:/qml/widget"

// The two form pages: width limit, when their buttons and the send link are active, and the
// resend countdown.
Item {
    id: root
    width: 800
    height: 700

    function emailMessage(text) { return /^\S+@\S+\.\S+$/.test(text) ? "" : "電郵格式不正確" }
    function codeMessage(text) { return text.length === 6 ? "" : "請輸入6位驗證碼" }
    // A task-like answer of a form action.
    function answer(outcome) { return { then: function (done) { done(outcome) } } }

    Component {
        id: formPage
        FormPage {
            anchors.fill: parent
            title: "表單"
            primaryLabel: "提交"
            primaryAction: function () { return root.answer({}) }
            TextInput { objectName: "name"; label: "名稱"; validator: function (t) { return t.length > 0 ? "" : "不能為空" } }
        }
    }
    Component {
        id: vcodePage
        VcodeFormPage {
            anchors.fill: parent
            title: "綁定電郵"
            primaryLabel: "確定"
            resendSeconds: 2
            property var sendOutcome: ({})
            property int sends: 0
            property int submits: 0
            sendCodeAction: function () { sends++; return root.answer(sendOutcome) }
            primaryAction: function () { submits++; return root.answer({}) }
            TextInput { objectName: "email"; label: "電郵"; initialValue: "a@b.cn"; validator: root.emailMessage }
            codeFields: [
                TextInput { objectName: "code"; label: "驗證碼"; validator: root.codeMessage }
            ]
        }
    }

    SignalSpy { id: notices; target: Messenger; signalName: "noticeRequested" }
    NoticeLayer { anchors.fill: parent }

    TestCase {
        name: "FormPages"
        when: windowShown

        function typeInto(page, name, text) {
            const input = findChild(page, name)
            input.field.forceActiveFocus()
            input.field.selectAll()
            keyClick(Qt.Key_Delete)
            for (const c of text)
                keyClick(c)
            return input
        }

        function test_widthLimit_data() {
            return [
                { tag: "wide window", width: 800, content: 450 },
                { tag: "451", width: 451, content: 450 },
                { tag: "narrow window", width: 400, content: 400 },
            ]
        }
        function test_widthLimit(data) {
            for (const component of [formPage, vcodePage]) {
                const page = createTemporaryObject(component, root, { width: data.width })
                page.anchors.fill = undefined
                page.width = data.width
                const content = findChild(page, "formContent")
                tryCompare(content, "width", data.content)
                compare(content.x, (data.width - data.content) / 2)
            }
        }

        function test_primaryWaitsForValidFields() {
            const page = createTemporaryObject(formPage, root)
            const primary = findChild(page, "primaryButton")
            verify(!primary.enabled)
            const input = typeInto(page, "name", "x")
            verify(primary.enabled)
            compare(findChild(input, "errorText").visible, false) // nothing shown while typing
        }

        function test_codeValidity_data() {
            return [
                // Untouched: active before a code is typed; pressing shows the code's message.
                { tag: "untouched", email: null, code: null, enabled: true, submits: 0 },
                { tag: "e-mail edited, no code", email: "c@d.cn", code: null, enabled: false, submits: 0 },
                { tag: "short code", email: null, code: "123", enabled: false, submits: 0 },
                { tag: "full code", email: null, code: "123456", enabled: true, submits: 1 },
            ]
        }
        function test_codeValidity(data) {
            const page = createTemporaryObject(vcodePage, root)
            if (data.email !== null)
                typeInto(page, "email", data.email)
            if (data.code !== null)
                typeInto(page, "code", data.code)
            const primary = findChild(page, "primaryButton")
            compare(primary.enabled, data.enabled)
            if (!data.enabled)
                return
            mouseClick(primary)
            compare(page.submits, data.submits)
            compare(findChild(findChild(page, "code"), "errorText").visible, data.submits === 0)
        }

        function test_sendLinkFollowsTheAddress() {
            const page = createTemporaryObject(vcodePage, root)
            const link = findChild(page, "sendLink")
            verify(page.sendActive)
            typeInto(page, "email", "not-an-address")
            verify(!page.sendActive)
            compare(link.text, "發送驗證碼")
            typeInto(page, "email", "c@d.cn")
            verify(page.sendActive)
            compare(String(link.color), String(Theme.primary))
        }

        function test_countdownThenResend() {
            const page = createTemporaryObject(vcodePage, root)
            const link = findChild(page, "sendLink")
            mouseClick(link)
            compare(page.sends, 1)
            compare(link.text, "2s")
            verify(!page.sendActive)
            tryCompare(link, "text", "1s", 1500)
            tryCompare(link, "text", "再次發送", 1500)
            verify(page.sendActive)
        }

        function test_sendOutcome_data() {
            return [
                { tag: "message: shown, link free at once", outcome: { notice: "發送太頻繁" }, notices: 1, text: "再次發送" },
                // A code is on its way: no notice, the countdown runs on.
                { tag: "nothing to say", outcome: {}, notices: 0, text: "2s" },
                // No code is coming: the network notice, and the link is free at once.
                { tag: "network failure", outcome: { network: true }, notices: 1, text: "再次發送" },
            ]
        }
        function test_sendOutcome(data) {
            const page = createTemporaryObject(vcodePage, root, { sendOutcome: data.outcome })
            notices.clear()
            mouseClick(findChild(page, "sendLink"))
            compare(notices.count, data.notices)
            compare(findChild(page, "sendLink").text, data.text)
        }
    }
}
