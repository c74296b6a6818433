import QtQuick
import QtQuick.Controls
import QtTest
import Kivo
import "qrc:/qml/pages"

// The new-ticket and reply forms over stand-in controllers: the limits of their fields, what
// enables "提交", and what a submission sends.
Item {
    id: root
    width: 480
    height: 760

    QtObject {
        id: createCtrl
        property var types: [{ label: "線路", value: 1 }, { label: "充值", value: 2 },
                             { label: "賬號", value: 3 }, { label: "其他", value: 0 }]
        property int titleLimit: 32
        property int contentLimit: 500
        property bool busy: false
        property var sent: null
        function filled(text) { return text.trim().length > 0 }
        function submit(type, title, content) { sent = { type: type, title: title, content: content } }
    }
    QtObject {
        id: replyCtrl
        property string id: "7"
        property int limit: 500
        property bool busy: false
        property var sent: null
        function filled(text) { return text.trim().length > 0 }
        function submit(text) { sent = text }
    }
    Component { id: createPage; CreateTicketPage { anchors.fill: parent; controller: createCtrl } }
    Component { id: replyPage; ResponseTicketPage { anchors.fill: parent; controller: replyCtrl } }
    // Puts text on the clipboard the way a user's copy does.
    TextEdit { id: source; visible: false }

    TestCase {
        name: "TicketForms"
        when: windowShown

        function init() {
            createCtrl.busy = false
            createCtrl.sent = null
            replyCtrl.sent = null
        }
        function field(page, name) { return findChild(page, name) }
        function counter(page, name) { return findChild(field(page, name), "counter").text }
        function submitEnabled(page) { return findChild(page, "submitButton").enabled }
        function copy(text) {
            source.text = text
            source.selectAll()
            source.copy()
        }

        function test_titleRefusesA33rdCharacter() {
            const page = createTemporaryObject(createPage, root)
            const title = field(page, "titleField")
            title.takeFocus()
            for (let i = 0; i < 33; ++i)
                keyClick(Qt.Key_A)
            compare(title.text, "a".repeat(32))
            compare(counter(page, "titleField"), "32/32")
            // In the middle too: the text around the caret stays.
            title.field.cursorPosition = 5
            keyClick(Qt.Key_B)
            compare(title.text, "a".repeat(32))
            compare(title.field.cursorPosition, 5)
        }

        function test_pasteKeepsTheFirst500() {
            const page = createTemporaryObject(createPage, root)
            const content = field(page, "contentField")
            copy("問".repeat(450) + "題".repeat(150))
            content.takeFocus()
            content.field.paste()
            compare(content.text, "問".repeat(450) + "題".repeat(50))
            compare(counter(page, "contentField"), "500/500")
        }

        // A character outside the basic plane counts once and is never halved.
        function test_pairsCountOnce() {
            const page = createTemporaryObject(createPage, root)
            const title = field(page, "titleField")
            copy("a".repeat(31) + "\u{1F600}\u{1F600}")
            title.takeFocus()
            title.field.paste()
            compare(title.text, "a".repeat(31) + "\u{1F600}")
            compare(counter(page, "titleField"), "32/32")
        }

        // Text being composed is counted at once and left alone; on commit it is cut to the room.
        function test_compositionCountedThenCut() {
            const page = createTemporaryObject(createPage, root)
            const title = field(page, "titleField")
            title.field.text = "a".repeat(30)
            title.takeFocus()
            title.field.cursorPosition = 30
            TestOps.compose(title.field, "wen", "")
            compare(counter(page, "titleField"), "33/32")
            compare(title.field.preeditText, "wen")
            compare(title.text, "a".repeat(30))
            TestOps.compose(title.field, "", "問題描述")
            compare(title.text, "a".repeat(30) + "問題")
            compare(counter(page, "titleField"), "32/32")
        }

        function test_submitNeedsTextBeyondBlanks_data() {
            return [
                { tag: "both filled", title: "標題", content: "描述", enabled: true },
                { tag: "blank title", title: "   ", content: "描述", enabled: false },
                { tag: "full-width blank title", title: "\u3000", content: "描述", enabled: false },
                { tag: "empty description", title: "標題", content: "", enabled: false },
                { tag: "blank description", title: "標題", content: " \n ", enabled: false }
            ]
        }
        function test_submitNeedsTextBeyondBlanks(data) {
            const page = createTemporaryObject(createPage, root)
            field(page, "titleField").field.text = data.title
            field(page, "contentField").field.text = data.content
            compare(submitEnabled(page), data.enabled)
        }

        function test_submitSendsAsTypedWithTheChosenType() {
            const page = createTemporaryObject(createPage, root)
            field(page, "titleField").field.text = "  前後空格 "
            field(page, "contentField").field.text = "第一行\n第二行"
            mouseClick(findChild(page, "segment_0"))
            mouseClick(findChild(page, "submitButton"))
            compare(createCtrl.sent, { type: 0, title: "  前後空格 ", content: "第一行\n第二行" })
        }

        function test_firstTypeIsChosenAndBusyShowsDots() {
            const page = createTemporaryObject(createPage, root)
            compare(page.type, 1)
            field(page, "titleField").field.text = "t"
            field(page, "contentField").field.text = "c"
            verify(submitEnabled(page))
            createCtrl.busy = true
            verify(!submitEnabled(page))
            verify(findChild(page, "submitDots").visible)
            compare(findChild(page, "submitButton").text, "")
        }

        function test_replyLimitAndSubmit() {
            const page = createTemporaryObject(replyPage, root)
            const reply = field(page, "replyField")
            verify(!submitEnabled(page))
            copy("x".repeat(600))
            reply.takeFocus()
            reply.field.paste()
            compare(reply.text.length, 500)
            mouseClick(findChild(page, "submitButton"))
            compare(replyCtrl.sent, "x".repeat(500))
        }
    }
}
