import QtQuick
import QtQuick.Controls
import QtTest
import Kivo
import KivoTest
import "qrc:/qml/pages"
import "qrc:/qml/widget"

// The network diagnosis screen over a real controller and scripted checks: the button through
// the states, the grade icons, the advice and its contact lines, what a tap on a line does, and
// a back request while running.
Item {
    id: root
    width: 480
    height: 760

    Component { id: diagnosePage; DiagnosePage { anchors.fill: parent } }
    Component { id: plainText; Text { textFormat: Text.PlainText } }
    NoticeLayer { anchors.fill: parent }
    SignalSpy { id: notices; target: Messenger; signalName: "noticeRequested" }

    readonly property string markup: "<b>x</b><img src=\"http://127.0.0.1:9/t.png\" height=120>"

    TestCase {
        name: "DiagnosePage"
        when: windowShown

        function init() {
            Clipboard.setText("")
            TestOps.launchSchemes = []
            TestOps.launched = []
            notices.clear()
        }
        function open(fixture) {
            const stage = TestOps.diagnoseStage(root, fixture)
            const page = createTemporaryObject(diagnosePage, root, { controller: stage.controller })
            waitForItemPolished(page)
            return page
        }
        function button(page) { return findChild(page, "mainButton") }
        function grade(page, i) {
            const icon = findChild(findChild(page, "check" + i), "grade")
            return icon.visible ? icon.name : ""
        }
        function run(page) {
            compare(button(page).text, "開始診斷")
            compare(findChild(page, "stateText").text, "診斷未開始")
            mouseClick(button(page))
            tryCompare(page.controller, "state", 2, 5000)
            compare(findChild(page, "stateText").text, "診斷已完成")
            compare(button(page).text, "重新診斷")
            // The advice has been laid out across the page.
            const advice = findChild(page, "advice")
            tryVerify(() => !advice.visible || advice.width === findChild(page, "check0").width)
        }

        function test_grades_data() {
            return [
                { tag: "all passed", fixture: {}, icons: ["check_circle", "check_circle", "check_circle"],
                  advice: "網絡檢測正常，請返回上級頁面重試" },
                { tag: "amber", fixture: { status: 204, overseas: false, probes: ["network", "ok"] },
                  icons: ["warning", "warning", "warning"], advice: "網絡檢測正常，請返回上級頁面重試" },
                { tag: "page fails", fixture: { status: 502 }, icons: ["cancel", "", ""], advice: "" },
                { tag: "back end unreachable", fixture: { probes: ["network", "network"] },
                  icons: ["check_circle", "check_circle", "cancel"],
                  advice: "請前往官方網站下載最新版本安裝包或者通過以下方式聯繫Kivo官方團隊" },
            ]
        }
        function test_grades(data) {
            const page = open(data.fixture)
            run(page)
            compare([grade(page, 0), grade(page, 1), grade(page, 2)], data.icons)
            const advice = findChild(page, "advice")
            compare(advice.visible, data.advice.length > 0)
            if (data.advice.length > 0)
                compare(findChild(page, "adviceText").text, data.advice)
        }

        // Each known contact has its line, only on failure; server texts show as typed.
        function test_contactLines_data() {
            return [
                { tag: "none", fixture: {}, lines: [] },
                { tag: "website", fixture: { officialUrl: "https://www.kivo.test" }, lines: ["websiteLine"] },
                { tag: "mail and group", fixture: { email: "a@kivo.test", groupUrl: "https://t.me/kivo" },
                  lines: ["mailLine", "groupLine"] },
                { tag: "all", fixture: { officialUrl: root.markup, email: "a@kivo.test", groupUrl: "https://t.me/kivo" },
                  lines: ["websiteLine", "mailLine", "groupLine"] },
            ]
        }
        function test_contactLines(data) {
            const fixture = Object.assign({ probes: ["network", "network"] }, data.fixture)
            const page = open(fixture)
            run(page)
            const shown = []
            for (const name of ["websiteLine", "mailLine", "groupLine"]) {
                if (findChild(page, name).visible)
                    shown.push(name)
            }
            compare(shown, data.lines)
            if (data.fixture.officialUrl === root.markup) {
                const link = findChild(findChild(page, "websiteLine"), "link")
                compare(link.text, root.markup)
                compare(link.textFormat, Text.PlainText)
            }
        }

        function test_linkTaps_data() {
            return [
                { tag: "website", line: "websiteLine", launched: ["https://www.kivo.test"], copied: "" },
                { tag: "mail keeps the address whole", line: "mailLine",
                  launched: ["mailto:a%3Fcc=b@evil.test&x=1@kivo.test"], copied: "" },
                { tag: "group", line: "groupLine", launched: ["http://t.me/kivo"], copied: "" },
            ]
        }
        function test_linkTaps(data) {
            TestOps.launchSchemes = ["http", "https", "mailto"]
            const page = open({ probes: ["network", "network"], officialUrl: "https://www.kivo.test",
                                email: "a?cc=b@evil.test&x=1@kivo.test", groupUrl: "http://t.me/kivo" })
            run(page)
            mouseClick(findChild(findChild(page, data.line), "link"))
            compare(TestOps.launched, data.launched)
            compare(noticeTexts(), [])
        }

        // Nothing opens it, or its scheme may not leave the program: the shown value is copied.
        function test_unopenableIsCopied_data() {
            return [
                { tag: "no handler", launch: [], value: "a@kivo.test", line: "mailLine", key: "email" },
                { tag: "other scheme", launch: ["http", "https", "mailto", "file"], value: "file:///etc/passwd",
                  line: "websiteLine", key: "officialUrl" },
            ]
        }
        function test_unopenableIsCopied(data) {
            TestOps.launchSchemes = data.launch
            const fixture = { probes: ["network", "network"] }
            fixture[data.key] = data.value
            const page = open(fixture)
            run(page)
            mouseClick(findChild(findChild(page, data.line), "link"))
            compare(TestOps.launched, [])
            compare(Clipboard.text, data.value)
            compare(noticeTexts(), ["已複製"])
        }

        function test_cancel() {
            const page = open({ status: -1 })
            mouseClick(button(page))
            tryCompare(button(page), "text", "取消診斷")
            compare(findChild(page, "stateText").text, "正在診斷..")
            mouseClick(button(page))
            compare(button(page).text, "正在取消")
            verify(!button(page).enabled)
            tryCompare(findChild(page, "stateText"), "text", "診斷已取消")
            compare(button(page).text, "重新診斷")
            compare([grade(page, 0), grade(page, 1), grade(page, 2)], ["", "", ""])
            verify(!findChild(page, "advice").visible)
        }

        // A back request while running cancels first; the screen guards its back only then.
        function test_backWhileRunning() {
            const page = open({ status: -1 })
            verify(!page.guardsBack)
            mouseClick(button(page))
            tryVerify(() => page.guardsBack)
            page.backRequested()
            tryCompare(page.controller, "state", -2)
            verify(!page.guardsBack)
        }

        function noticeTexts() {
            const texts = []
            for (let i = 0; i < notices.count; ++i)
                texts.push(notices.signalArguments[i][0])
            return texts
        }
    }
}
