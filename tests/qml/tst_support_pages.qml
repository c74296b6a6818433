import QtQuick
import QtQuick.Controls
import QtTest
import Kivo
import KivoTest
import "qrc:/qml/pages"
import "qrc:/qml/widget"

// The support, questions and document screens over real controllers and a scripted server:
// which entries show for which contacts, what each entry opens or copies, the accordion, and
// the documents with their error view. Texts from the server show as typed.
Item {
    id: root
    width: 480
    height: 760

    Component { id: supportPage; SupportPage { anchors.fill: parent } }
    Component { id: questionPage; QuestionPage { anchors.fill: parent } }
    Component { id: protocolPage; ProtocolPage { anchors.fill: parent } }
    Component { id: plainText; Text { textFormat: Text.PlainText } }

    NoticeLayer { anchors.fill: parent }
    SignalSpy { id: notices; target: Messenger; signalName: "noticeRequested" }

    readonly property var fullSupport: ({ officialUrl: "https://www.kivo.test", groupUrl: "https://t.me/kivo_test",
                                          email: "support@kivo.test", onlineEnabled: true })
    readonly property string markup: "<b>x</b><img src=\"http://127.0.0.1:9/t.png\" height=120>"
    readonly property var helps: [{ q: "甲", a: "答一" }, { q: "乙", a: "答二\n第二行" }, { q: root.markup, a: root.markup }]

    TestCase {
        name: "SupportPages"
        when: windowShown

        function init() {
            Router.replaceAll("/home")
            Clipboard.setText("")
            TestOps.launchSchemes = []
            TestOps.launched = []
            notices.clear()
        }

        function stage(fixture) { return TestOps.supportStage(root, fixture) }
        function open(component, controller) {
            const page = createTemporaryObject(component, root, { controller: controller })
            tryVerify(() => page.current && page.current.finished, 5000)
            waitForItemPolished(page)
            return page
        }
        function entry(page, name) { return findChild(page, name) }
        function shownEntries(page) {
            const names = []
            for (const name of ["questionsEntry", "websiteEntry", "groupEntry", "mailEntry", "onlineEntry",
                                "ticketsEntry", "networkTestEntry"]) {
                const item = entry(page, name)
                if (item && item.visible)
                    names.push(name)
            }
            return names
        }
        function noticeTexts() {
            const texts = []
            for (let i = 0; i < notices.count; ++i)
                texts.push(notices.signalArguments[i][0])
            return texts
        }
        function verifyPlain(label, text) {
            compare(label.text, text)
            const reference = createTemporaryObject(plainText, root, {
                text: text, font: label.font, width: label.width, wrapMode: label.wrapMode, lineHeight: label.lineHeight })
            compare(label.contentWidth, reference.contentWidth)
            compare(label.contentHeight, reference.contentHeight)
        }

        // --- support ----------------------------------------------------------------------

        function test_entries_data() {
            return [
                { tag: "every entry", fixture: { support: root.fullSupport, online: true, targets: 3, planType: 1 },
                  shown: ["questionsEntry", "websiteEntry", "groupEntry", "mailEntry", "onlineEntry", "ticketsEntry",
                          "networkTestEntry"] },
                // The demo back end enables the online service, which has no screen here.
                { tag: "online service without its screen", fixture: { support: root.fullSupport, targets: 3, planType: 1 },
                  shown: ["questionsEntry", "websiteEntry", "groupEntry", "mailEntry", "ticketsEntry", "networkTestEntry"] },
                { tag: "minimum", fixture: { support: {}, targets: 2, planType: 1 },
                  shown: ["questionsEntry", "ticketsEntry"] },
                { tag: "free plan", fixture: { support: { email: "a@b.test" }, targets: 3, planType: 0 },
                  shown: ["questionsEntry", "mailEntry", "ticketsEntry"] },
                { tag: "unreachable, nothing stored", fixture: { support: { drop: true }, targets: 3 },
                  shown: ["questionsEntry", "ticketsEntry"] },
            ]
        }
        function test_entries(data) {
            const s = stage(data.fixture)
            const page = open(supportPage, s.support)
            verify(!findChild(page, "errorView").visible)
            tryCompare(s.support, "networkTestShown", data.shown.indexOf("networkTestEntry") >= 0, 5000)
            compare(shownEntries(page), data.shown)
        }

        // The entries follow the contacts: a later load that finds an address shows its entry.
        function test_entriesRedrawn() {
            const s = stage({ support: {} })
            const page = open(supportPage, s.support)
            verify(!entry(page, "mailEntry").visible)
            s.answer("support", { email: "new@kivo.test" })
            const pending = s.support.load(false)
            tryVerify(() => pending.finished)
            verify(entry(page, "mailEntry").visible)
        }

        function test_addressShownAsTyped() {
            const s = stage({ support: { email: root.markup } })
            const page = open(supportPage, s.support)
            const mail = entry(page, "mailEntry")
            verify(mail.visible)
            compare(mail.subtitle, root.markup)
            const labels = []
            for (let i = 0; i < mail.contentItem.children.length; ++i) {
                const column = mail.contentItem.children[i]
                for (let j = 0; j < column.children.length; ++j) {
                    if (column.children[j].text === root.markup)
                        labels.push(column.children[j])
                }
            }
            compare(labels.length, 1)
            compare(labels[0].textFormat, Text.PlainText)
        }

        // What each entry does with a launcher that opens web and mail links.
        function test_links_data() {
            return [
                { tag: "website", name: "websiteEntry", launched: ["https://www.kivo.test"] },
                { tag: "group", name: "groupEntry", launched: ["https://t.me/kivo_test"] },
                { tag: "mail", name: "mailEntry", launched: ["mailto:support@kivo.test"] },
                { tag: "questions", name: "questionsEntry", launched: [], route: "/support/qa" },
                { tag: "tickets", name: "ticketsEntry", launched: [], route: "/support/tickets" },
            ]
        }
        function test_links(data) {
            TestOps.launchSchemes = ["http", "https", "mailto"]
            const page = open(supportPage, stage({ support: root.fullSupport }).support)
            mouseClick(entry(page, data.name))
            compare(TestOps.launched, data.launched)
            if (data.route)
                compare(Router.currentRoute, data.route)
            compare(noticeTexts(), [])
        }

        // With nothing to open them, links are copied; for mail only the address.
        function test_unopenableLinksAreCopied_data() {
            return [
                { tag: "website", name: "websiteEntry", copied: "https://www.kivo.test" },
                { tag: "mail", name: "mailEntry", copied: "support@kivo.test" },
            ]
        }
        function test_unopenableLinksAreCopied(data) {
            const page = open(supportPage, stage({ support: root.fullSupport }).support)
            mouseClick(entry(page, data.name))
            compare(TestOps.launched, [])
            compare(Clipboard.text, data.copied)
            compare(noticeTexts(), ["已複製"])
        }

        // A website of another scheme never leaves the program: it is copied.
        function test_otherSchemesAreCopied() {
            TestOps.launchSchemes = ["http", "https", "mailto", "file"]
            const page = open(supportPage, stage({ support: { officialUrl: "file:///etc/passwd" } }).support)
            mouseClick(entry(page, "websiteEntry"))
            compare(TestOps.launched, [])
            compare(Clipboard.text, "file:///etc/passwd")
        }

        // --- questions --------------------------------------------------------------------

        function entryOf(page, i) { return findChild(page, "question" + i) }
        function tap(header) {
            header.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
        }
        function bodyOf(page, i) { return findChild(entryOf(page, i), "body") }
        function answerOpen(page, i) { return entryOf(page, i).open }

        function test_questionLinesAndFirstOpen() {
            const page = open(questionPage, stage({ helps: root.helps }).questions)
            tryVerify(() => entryOf(page, 2) !== null)
            compare(findChild(entryOf(page, 0), "line").text, "1、甲")
            verifyPlain(findChild(entryOf(page, 2), "line"), "3、" + root.markup)
            verifyPlain(findChild(entryOf(page, 2), "answer"), root.markup)
            verify(answerOpen(page, 0))
            verify(!answerOpen(page, 1) && !answerOpen(page, 2))
            tryVerify(() => bodyOf(page, 0).height > 0)
            compare(bodyOf(page, 1).height, 0)
        }

        // One answer open at a time; a second tap on its header closes it. By keyboard too.
        function test_accordion() {
            const page = open(questionPage, stage({ helps: root.helps }).questions)
            tryVerify(() => entryOf(page, 2) !== null)
            // The first answer has finished opening: the headers below it stay where they are.
            tryVerify(() => bodyOf(page, 0).height === findChild(entryOf(page, 0), "answer").implicitHeight)
            // A tap and Space both reach the header's clicked(); the synthetic mouse click was now and
            // then lost on a loaded machine, so the toggling is driven by key.
            tap(findChild(entryOf(page, 1), "header"))
            verify(answerOpen(page, 1))
            verify(!answerOpen(page, 0))
            tryCompare(bodyOf(page, 0), "height", 0)
            tryVerify(() => bodyOf(page, 1).height === findChild(entryOf(page, 1), "answer").implicitHeight)
            tap(findChild(entryOf(page, 1), "header"))
            verify(!answerOpen(page, 1))

            findChild(entryOf(page, 0), "header").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Down)
            verify(findChild(entryOf(page, 1), "header").activeFocus)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Space)
            verify(answerOpen(page, 2))
        }

        function test_noQuestions() {
            const page = open(questionPage, stage({ helps: [] }).questions)
            verify(!findChild(page, "errorView").visible)
            compare(findChild(page, "questions").children.length, 1) // the repeater alone
        }

        function test_questionsFailThenRetry() {
            const s = stage({ helps: { drop: true } })
            const page = open(questionPage, s.questions)
            verify(findChild(page, "errorView").visible)
            s.answer("helps", root.helps)
            mouseClick(findChild(findChild(page, "errorView"), "retryButton"))
            tryVerify(() => entryOf(page, 2) !== null, 5000)
            verify(!findChild(page, "errorView").visible)
        }

        // --- documents --------------------------------------------------------------------

        function test_documents_data() {
            return [
                { tag: "service", name: "service", title: "用戶協議" },
                { tag: "private", name: "private", title: "隱私協議" },
            ]
        }
        function test_documents(data) {
            const page = open(protocolPage, stage({}).document(data.name))
            compare(page.title, data.title)
            verify(!findChild(page, "errorView").visible)
            const sections = findChild(page, "sections")
            verify(sections.children.length > 3)
            const title = findChild(sections, "title")
            verify(title.text.length > 0)
            compare(title.textFormat, Text.PlainText)
        }

        function test_missingDocument() {
            const page = open(protocolPage, stage({}).document("none"))
            verify(findChild(page, "errorView").visible)
        }
    }
}
