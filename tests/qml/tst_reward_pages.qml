import QtQuick
import QtQuick.Controls
import QtTest
import Kivo
import KivoTest
import "qrc:/qml/pages"
import "qrc:/qml/widget"

// The redeem, inviter-code and share screens over real controllers and a scripted server: what
// the code fields accept, the success dialog both ways, refusals and failures as notices, the
// inviter code bound once, and the share screen's figures, copies and code. Every text from the
// server is drawn as it is, never as markup.
Item {
    id: root
    width: 480
    height: 1100

    Component {
        id: redeemPage
        RedeemPage { anchors.fill: parent }
    }
    Component {
        id: inviterPage
        InviterCodePage { anchors.fill: parent }
    }
    Component {
        id: sharePage
        SharePage { anchors.fill: parent }
    }
    // What a text looks like when drawn as plain text.
    Component {
        id: plainText
        Text { textFormat: Text.PlainText }
    }

    DialogHost { id: host; anchors.fill: parent }
    NoticeLayer { anchors.fill: parent }
    SignalSpy { id: notices; target: Messenger; signalName: "noticeRequested" }
    SignalSpy { id: pushed; target: Router; signalName: "pushed" }

    readonly property string markup: "<b>x</b><img src=\"http://127.0.0.1:9/t.png\" height=120>"

    TestCase {
        name: "RewardPages"
        when: windowShown

        function init() {
            Router.replaceAll("/home")
            Clipboard.setText("")
            notices.clear()
            pushed.clear()
        }
        property var shownPopups: []
        function cleanup() {
            for (let i = 0; i < 5; ++i)
                AppAlertDialog.close()
            tryVerify(() => Object.keys(host.popups).length === 0)
            // A closing popup takes the pointer until its exit is over.
            for (const popup of shownPopups)
                tryVerify(() => !popup || !popup.visible)
            shownPopups = []
        }

        function stage(fixture) { return TestOps.rewardsStage(root, fixture) }
        function open(component, controller) {
            const page = createTemporaryObject(component, root, { controller: controller })
            waitForRendering(page)
            return page
        }
        function field(page) { return findChild(page, "codeInput").field }
        function primary(page) { return findChild(page, "primaryButton") }
        function primaryEnabled(page) { return primary(page).enabled }
        function typeCode(page, text) {
            const f = field(page)
            f.forceActiveFocus()
            f.selectAll()
            keyClick(Qt.Key_Delete)
            for (const c of text)
                keyClick(c)
        }
        function topPopup() {
            let top = null, topUid = -1
            for (const uid in host.popups) {
                if (Number(uid) > topUid) { topUid = Number(uid); top = host.popups[uid] }
            }
            return top
        }
        function openedDialog() {
            tryVerify(() => topPopup() !== null && topPopup().opened)
            shownPopups.push(topPopup())
            return topPopup()
        }
        function noticeTexts() {
            const texts = []
            for (let i = 0; i < notices.count; ++i)
                texts.push(notices.signalArguments[i][0])
            return texts
        }
        // Drawn as plain text: as wide and as high as the same text in a plain Text of its width.
        function verifyPlain(label, text) {
            compare(label.text, text)
            const reference = createTemporaryObject(plainText, root, {
                text: text, font: label.font, width: label.width, wrapMode: label.wrapMode,
                lineHeight: label.lineHeight })
            compare(label.contentWidth, reference.contentWidth)
            compare(label.contentHeight, reference.contentHeight)
        }

        // --- redeem ---------------------------------------------------------------------

        function test_codeField_data() {
            return [
                { tag: "six, lower case", text: "abc123", valid: true },
                { tag: "sixteen", text: "ABCDEFGH12345678", valid: true },
                { tag: "five", text: "abc12", valid: false },
                { tag: "hyphen", text: "abc-123", valid: false },
                { tag: "leading blank", text: " abc123", valid: false },
                { tag: "trailing blank", text: "abc123 ", valid: false },
                { tag: "full-width letters", text: "ＡＢＣ１２３", valid: false },
            ]
        }
        function test_codeField(data) {
            const s = stage({})
            for (const [component, controller] of [[redeemPage, s.redeem], [inviterPage, s.inviter(false)]]) {
                const page = open(component, controller)
                field(page).text = data.text // as pasted
                compare(primaryEnabled(page), data.valid)
                // No message while typing; it shows when the form is sent from the keyboard.
                verify(!findChild(findChild(page, "codeInput"), "errorText").visible)
            }
        }

        function test_typingStopsAtSixteen() {
            const page = open(redeemPage, stage({}).redeem)
            typeCode(page, "abcdefgh1234567890xy")
            compare(field(page).text, "abcdefgh12345678")
        }

        function test_noteAndLabels() {
            const page = open(redeemPage, stage({}).redeem)
            compare(page.title, "兌換碼")
            compare(findChild(page, "codeInput").label, "兌換碼")
            compare(findChild(page, "codeInput").hint, "")
            compare(primary(page).label, "兌換")
            // findChild gives the first of a name: walk the note for all of them.
            const texts = []
            function walk(item) {
                if (item.objectName === "noteHeading" || item.objectName === "noteLine")
                    texts.push(item.text)
                for (let i = 0; i < item.children.length; ++i)
                    walk(item.children[i])
            }
            walk(findChild(page, "formContent"))
            compare(texts, ["兌換說明", "1.兌換碼為一串字母與數字的組合", "2.輸入正確的兌換碼後即可領取獎勵",
                            "3.兌換成功後，可在“帳戶信息”中查看", "使用說明", "同一個兌換碼僅限兌換一次，不可重複兌換使用"])
        }

        function test_redeemWithSomewhereToLook() {
            const s = stage({ redeem: { result: { success_msg: "已獲得 7 天 PRO 會員", uri: "kivo:///plans?level=2" } } })
            const page = open(redeemPage, s.redeem)
            typeCode(page, "kivo2024")
            mouseClick(primary(page))
            const popup = openedDialog()
            compare(s.lastForm("/api/v2/users/redeem_code").redeem_code, "KIVO2024")
            compare(field(page).text, "")
            verify(!page.busy) // the form is free while the dialog is open
            compare(findChild(popup.contentItem, "alertContent").text, "已獲得 7 天 PRO 會員")
            compare(findChild(popup.contentItem, "alertCancel").text, "取消")
            const view = findChild(popup.contentItem, "alertOk")
            verify(view.visible)
            compare(view.text, "查看")
            mouseClick(view)
            tryVerify(() => Object.keys(host.popups).length === 0)
            compare(Router.currentRoute, "/plans")
            const props = pushed.signalArguments[pushed.count - 1][1]
            compare(props.params.level, "2")
            compare(props.args.forceload, true)
            compare(noticeTexts(), [])
        }

        function test_redeemWithNowhereToLook_data() {
            return [
                { tag: "neither key", answer: {}, content: "獎勵兌換成功" },
                { tag: "null keys", answer: { success_msg: null, uri: null }, content: "獎勵兌換成功" },
                { tag: "unknown route", answer: { success_msg: "好", uri: "/personal/nowhere" }, content: "好" },
                { tag: "route that needs arguments", answer: { uri: "/pay" }, content: "獎勵兌換成功" },
            ]
        }
        function test_redeemWithNowhereToLook(data) {
            const s = stage({ redeem: { result: data.answer } })
            const page = open(redeemPage, s.redeem)
            typeCode(page, "KIVOGIFT")
            mouseClick(primary(page))
            const popup = openedDialog()
            compare(field(page).text, "")
            compare(findChild(popup.contentItem, "alertContent").text, data.content)
            verify(!findChild(popup.contentItem, "alertOk").visible)
            const close = findChild(popup.contentItem, "alertCancel")
            compare(close.text, "確定")
            mouseClick(close)
            tryVerify(() => Object.keys(host.popups).length === 0)
            compare(Router.currentRoute, "/home")
            compare(pushed.count, 0)
        }

        function test_webAddressOpensOutside() {
            const s = stage({ redeem: { result: { uri: "https://kivo.test/gift" } } })
            const page = open(redeemPage, s.redeem)
            typeCode(page, "KIVOWEB1")
            mouseClick(primary(page))
            mouseClick(findChild(openedDialog().contentItem, "alertOk"))
            tryVerify(() => Object.keys(host.popups).length === 0)
            compare(s.webOpened, ["https://kivo.test/gift"])
            compare(pushed.count, 0)
        }

        function test_refusalsAndFailures_data() {
            return [
                { tag: "-409 without a message", answer: { error: { code: -409, message: "" } }, notice: "兌換異常，請稍候再試" },
                { tag: "-410 with one", answer: { error: { code: -410, message: "兌換碼已過期" } }, notice: "兌換碼已過期" },
                { tag: "-500", answer: { error: { code: -500, message: "內部錯誤" } }, notice: "服務錯誤，請稍候再試" },
                // The diagnosis is offered once the client has that screen.
                { tag: "dropped connection", answer: { drop: true }, notice: "網路錯誤, 請檢查網路或稍候再試",
                  action: Router.knowsRoute("/diagnose") ? "診斷" : "" },
            ]
        }
        function test_refusalsAndFailures(data) {
            const page = open(redeemPage, stage({ redeem: data.answer }).redeem)
            typeCode(page, "EXPIRED01")
            mouseClick(primary(page))
            tryVerify(() => notices.count === 1, 10000)
            compare(noticeTexts(), [data.notice])
            compare(notices.signalArguments[0][1], data.action || "")
            // Nothing lost: the code is still there to try again.
            compare(field(page).text, "EXPIRED01")
            tryVerify(() => primaryEnabled(page))
            compare(Object.keys(host.popups).length, 0)
        }

        function test_serverTextsArePlain() {
            const s = stage({ redeem: { result: { success_msg: root.markup } } })
            const page = open(redeemPage, s.redeem)
            typeCode(page, "KIVOGIFT")
            mouseClick(primary(page))
            const popup = openedDialog()
            verifyPlain(findChild(popup.contentItem, "alertContent"), root.markup)
            AppAlertDialog.close()
            tryVerify(() => !popup.visible)
            s.answer("redeem", { error: { code: -403, message: root.markup } })
            typeCode(page, "KIVOGIFT")
            mouseClick(primary(page))
            tryVerify(() => notices.count === 1)
            verifyPlain(findChild(root, "noticeText"), root.markup)
        }

        // --- inviter code -----------------------------------------------------------------

        function test_bindFromTheWelcomeFlow() {
            Router.replaceAll("/welcome/inviter_code")
            const s = stage({ bind: { result: null } })
            const page = open(inviterPage, s.inviter(true))
            compare(page.title, "綁定邀請碼")
            compare(primary(page).label, "綁定")
            const skip = findChild(page, "secondaryButton")
            verify(skip.visible)
            compare(skip.text, "跳過")
            verify(field(page).enabled)
            typeCode(page, "kivodemo")
            mouseClick(primary(page))
            tryCompare(notices, "count", 1)
            compare(noticeTexts(), ["綁定成功"])
            compare(s.lastForm("/api/v1/users/bind_inviter").inviter_code, "KIVODEMO")
            // Read-only now, showing the code as bound.
            compare(field(page).text, "KIVODEMO")
            verify(!field(page).enabled)
            verify(!primaryEnabled(page))
            compare(Router.currentRoute, "/welcome/inviter_code")
            tryCompare(Router, "currentRoute", "/home", 3000)
            compare(Router.depth, 1)
        }

        function test_skip() {
            Router.replaceAll("/welcome/inviter_code")
            const page = open(inviterPage, stage({}).inviter(true))
            mouseClick(findChild(page, "secondaryButton"))
            compare(Router.currentRoute, "/home")
            compare(Router.depth, 1)
        }

        function test_boundCodeIsReadOnly() {
            const s = stage({ profile: { inviterCode: "KIVODEMO" } })
            const page = open(inviterPage, s.inviter(false))
            compare(field(page).text, "KIVODEMO")
            verify(!field(page).enabled)
            verify(!primaryEnabled(page))
            verify(!findChild(page, "secondaryButton").visible)
            mouseClick(field(page))
            keyClick(Qt.Key_A)
            compare(field(page).text, "KIVODEMO")
            mouseClick(primary(page))
            compare(notices.count, 0)
        }

        function test_bindRefusals_data() {
            return [
                { tag: "unknown", code: -404, notice: "邀請碼不存在" },
                { tag: "its own or already bound", code: -403, notice: "無法綁定此邀請碼" },
            ]
        }
        function test_bindRefusals(data) {
            Router.replaceAll("/welcome/inviter_code")
            const page = open(inviterPage, stage({ bind: { error: { code: data.code, message: "x" } } }).inviter(true))
            typeCode(page, "ZZZZZZ")
            mouseClick(primary(page))
            tryCompare(notices, "count", 1)
            compare(noticeTexts(), [data.notice])
            verify(field(page).enabled)
            compare(field(page).text, "ZZZZZZ")
            wait(1200)
            compare(Router.currentRoute, "/welcome/inviter_code")
        }

        // --- share ---------------------------------------------------------------------------

        function shareFixture(answer) {
            return { profile: { inviteCode: "KIVODEMO" }, share: { result: answer } }
        }
        function openShare(s) {
            const page = open(sharePage, s.share)
            tryVerify(() => findChild(page, "shareButton") !== null)
            return page
        }

        function test_shareFigures() {
            const url = "http://127.0.0.1:18080/download?invite=KIVODEMO"
            const s = stage(shareFixture({ url: url, message: "用我的邀請碼 KIVODEMO：" + url, rules: "1. 規則",
                                           inviteUsers: 3, rewards: 21 }))
            const page = openShare(s)
            compare(page.title, "分享好友")
            verify(!findChild(page, "refreshButton") || !findChild(page, "refreshButton").visible)
            compare(s.lastForm("/api/v1/share/info").invite_code, "KIVODEMO")
            compare(findChild(page, "inviteCode").text, "KIVODEMO")
            compare(findChild(page, "inviteCode").font.pixelSize, 30)
            compare(findChild(page, "inviteUsers").text, "3")
            compare(findChild(page, "rewards").text, "21")
            compare(findChild(page, "shareCode").text, url)
            verify(findChild(page, "shareCode").modules > 0)
            compare(findChild(page, "rules").text, "1. 規則")

            mouseClick(findChild(page, "inviteCode"))
            compare(Clipboard.text, "KIVODEMO")
            compare(noticeTexts(), ["邀請碼已複製"])
            mouseClick(findChild(page, "shareButton"))
            compare(Clipboard.text, "用我的邀請碼 KIVODEMO：" + url)
            compare(noticeTexts(), ["邀請碼已複製", "邀請連結已複製"])
        }

        function test_shareWithoutTheKeys() {
            const page = openShare(stage(shareFixture({ rules: root.markup })))
            compare(findChild(page, "inviteUsers").text, "0")
            compare(findChild(page, "rewards").text, "0")
            verify(!findChild(page, "shareCode").visible)
            const share = findChild(page, "shareButton")
            verify(!share.enabled) // nothing to copy
            mouseClick(share)
            compare(notices.count, 0)
            compare(Clipboard.text, "")
            verifyPlain(findChild(page, "rules"), root.markup)
        }

        function test_shareAsksForTheCodeFirst() {
            const s = stage({ info: { result: { username: "10042", inviteCode: "NEWCODE8", inviterCode: "" } },
                              share: { result: { message: "m" } } })
            const page = openShare(s)
            compare(s.lastForm("/api/v1/share/info").invite_code, "NEWCODE8")
            compare(findChild(page, "inviteCode").text, "NEWCODE8")
        }

        function test_shareFailureShowsTheErrorView() {
            const s = stage({ profile: { inviteCode: "KIVODEMO" }, share: { error: { code: -500, message: "x" } } })
            const page = open(sharePage, s.share)
            tryVerify(() => findChild(page, "errorView").visible)
            compare(findChild(findChild(page, "errorView"), "errorText").text, "服務錯誤")
        }
    }
}
