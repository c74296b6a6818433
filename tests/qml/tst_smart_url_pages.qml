import QtQuick
import QtQuick.Controls
import QtTest
import Kivo
import KivoTest
import "qrc:/qml/pages"

// The custom-rule screens and the per-application list over stand-in controllers: what each
// state shows, and which controller call each tap makes.
Item {
    id: root
    width: 480
    height: 800

    QtObject {
        id: rulesStub
        property var rules: []
        property bool selecting: false
        property var selected: []
        property int editingStrategy: 1
        property var deleted: []
        function load() { return TestOps.resolved(rules.length > 0) }
        function startSelection(i) { selecting = true; selected = [i] }
        function toggleSelected(i) {
            selected = selected.indexOf(i) >= 0 ? selected.filter(x => x !== i) : selected.concat([i]).sort()
        }
        function endSelection() { selecting = false; selected = [] }
        function confirmDelete() { deleted = deleted.concat([selected.join(",")]); endSelection() }
    }
    QtObject {
        id: editStub
        property bool isNew: true
        property string domain: ""
        property bool busy: false
        property var saved: []
        function confirm(text) { saved = saved.concat([text]) }
    }
    QtObject {
        id: appsStub
        property var applications: []
        property string headerText: "取消全部選取"
        property int headerBox: 1
        property bool leaving: false
        property var calls: []
        function load() { return TestOps.resolved(applications.length > 0) }
        function changeAllFilter() { calls = calls.concat(["all"]) }
        function switchFilter(i) { calls = calls.concat(["row " + i]) }
        function requestLeave() { calls = calls.concat(["leave"]) }
    }

    Component { id: listPage; SmartUrlPage { anchors.fill: parent; controller: rulesStub } }
    Component { id: editPage; EditSmartUrl { anchors.fill: parent; controller: editStub; rules: rulesStub } }
    Component { id: strategyPage; EditSmartUrlStrat { anchors.fill: parent; rules: rulesStub } }
    Component { id: appsPage; ProxyAppPage { anchors.fill: parent; controller: appsStub } }
    Component { id: stackedAppsPage; ProxyAppPage { controller: appsStub } }
    Component { id: pageBelow; Item {} }
    StackView { id: stack; anchors.fill: parent }

    SignalSpy { id: pushes; target: Router; signalName: "pushed" }

    TestCase {
        name: "SmartUrlPages"
        when: windowShown

        function init() {
            rulesStub.rules = []
            rulesStub.selecting = false
            rulesStub.selected = []
            rulesStub.editingStrategy = 1
            rulesStub.deleted = []
            editStub.isNew = true
            editStub.domain = ""
            editStub.busy = false
            editStub.saved = []
            appsStub.applications = []
            appsStub.headerText = "取消全部選取"
            appsStub.headerBox = 1
            appsStub.leaving = false
            appsStub.calls = []
            Router.replaceAll("/home")
            pushes.clear()
        }

        function open(component, properties) {
            const page = createTemporaryObject(component, root, properties || {})
            waitForRendering(page)
            return page
        }
        function shown(page, name) {
            const item = findChild(page, name)
            return item !== null && item.visible
        }
        function withRules() {
            rulesStub.rules = [{ domain: "tv.example.org", strategy: 0 }, { domain: "video.example.com", strategy: 1 },
                               { domain: "cdn.example.net", strategy: 1 }]
        }
        function lastArgs() { return pushes.signalArguments[pushes.count - 1][1].args }

        function test_emptyList() {
            const page = open(listPage)
            tryVerify(() => shown(page, "rulesEmpty"))
            compare(findChild(findChild(page, "rulesEmpty"), "emptyText").text, "暫無自定義規則")
            verify(shown(page, "helpButton"))
            verify(!shown(page, "deleteButton"))
            verify(findChild(page, "newRuleButton"))
        }

        function test_cards() {
            withRules()
            const page = open(listPage)
            tryVerify(() => findChild(page, "ruleCard_2"))
            verify(!shown(page, "rulesEmpty"))
            const direct = findChild(page, "ruleCard_0")
            compare(findChild(direct, "ruleDomain").text, "tv.example.org")
            compare(findChild(direct, "ruleStrategy").text, "直連")
            compare(String(findChild(direct, "ruleStrategy").color), String(Theme.onSurface))
            const proxied = findChild(page, "ruleCard_1")
            compare(findChild(proxied, "ruleStrategy").text, "代理")
            compare(String(findChild(proxied, "ruleStrategy").color), String(Theme.primary))
            verify(findChild(proxied, "ruleStrategy").font.bold)
            compare(direct.background.radius, 12)
        }

        function test_tapsOpenTheEditor() {
            withRules()
            const page = open(listPage)
            tryVerify(() => findChild(page, "ruleCard_1"))
            mouseClick(findChild(page, "ruleCard_1"))
            compare(Router.currentRoute, "/settings/smart_url/edit")
            compare(lastArgs().index, 1)
            Router.pop()
            mouseClick(findChild(page, "newRuleButton"))
            compare(Router.currentRoute, "/settings/smart_url/edit")
            verify(lastArgs().index === undefined)
        }

        // A long press starts selection with that card; taps then toggle; delete deletes the
        // selection and leaves the mode.
        function test_selectionMode() {
            withRules()
            const page = open(listPage)
            tryVerify(() => findChild(page, "ruleCard_2"))
            const first = findChild(page, "ruleCard_0")
            mousePress(first)
            tryVerify(() => rulesStub.selecting, 3000)
            mouseRelease(first)
            compare(rulesStub.selected, [0]) // the release does not toggle it back
            verify(shown(page, "closeSelectionButton"))
            verify(shown(page, "deleteButton"))
            verify(!shown(page, "helpButton"))
            tryVerify(() => !findChild(page, "newRuleButton"))
            verify(shown(first, "selectedMark"))
            compare(String(first.background.color), String(Theme.secondaryContainer))
            compare(findChild(first, "selectedMark").width, 20)

            mouseClick(findChild(page, "ruleCard_2"))
            mouseClick(first)
            compare(rulesStub.selected, [2])
            compare(Router.currentRoute, "/home") // no editor in selection mode
            verify(!shown(first, "selectedMark"))
            mouseClick(findChild(page, "deleteButton"))
            compare(rulesStub.deleted, ["2"])
            verify(!rulesStub.selecting)
            verify(shown(page, "helpButton"))
            tryVerify(() => findChild(page, "newRuleButton"))
        }

        // The close button and a back request both end the selection; only then does back leave.
        function test_closeSelection_data() {
            return [ { tag: "close button", back: false }, { tag: "back request", back: true } ]
        }
        function test_closeSelection(data) {
            withRules()
            rulesStub.startSelection(1)
            Router.push("/test/below")
            Router.push("/test/rules")
            const depth = Router.depth
            const page = open(listPage, {"routeUid": Router.topUid})
            if (data.back)
                Router.back()
            else
                mouseClick(findChild(page, "closeSelectionButton"))
            verify(!rulesStub.selecting)
            compare(rulesStub.deleted, [])
            compare(Router.depth, depth)
            Router.back()
            compare(Router.depth, depth - 1)
        }

        function test_help() {
            const page = open(listPage)
            mouseClick(findChild(page, "helpButton"))
            const help = findChild(page, "smartUrlHelp")
            tryVerify(() => help.opened)
            mouseClick(findChild(help, "closeHelpButton"))
            tryVerify(() => !help.visible)
        }

        function test_editorTexts_data() {
            return [
                { tag: "new", isNew: true, domain: "", title: "新增自定義規則", button: "新增" },
                { tag: "existing", isNew: false, domain: "video.example.com", title: "編輯自定義規則", button: "確定" },
            ]
        }
        function test_editorTexts(data) {
            editStub.isNew = data.isNew
            editStub.domain = data.domain
            const page = open(editPage)
            compare(page.title, data.title)
            const button = findChild(page, "saveButton")
            compare(button.text, data.button)
            compare(button.width, 200)
            const input = findChild(page, "domainInput")
            compare(input.text, data.domain)
            compare(input.label, "域名")
            tryVerify(() => input.field.activeFocus)
            editStub.busy = true
            compare(button.text, "")
        }

        // The 33rd character is not taken; a longer rule from the file shows whole.
        function test_editorLength() {
            const page = open(editPage)
            const input = findChild(page, "domainInput")
            tryVerify(() => input.field.activeFocus)
            for (let i = 0; i < 33; ++i)
                keyClick(Qt.Key_A)
            compare(input.text.length, 32)

            editStub.domain = "a-very-long-subdomain-name.example.com"
            const longer = open(editPage)
            compare(findChild(longer, "domainInput").text, "a-very-long-subdomain-name.example.com")
        }

        // Enter and the button save the text as it stands, checks included (the controller's).
        function test_editorSaves() {
            const page = open(editPage)
            const input = findChild(page, "domainInput")
            tryVerify(() => input.field.activeFocus)
            for (const c of "a b")
                keyClick(c)
            keyClick(Qt.Key_Return)
            compare(editStub.saved, ["a b"])
            mouseClick(findChild(page, "saveButton"))
            compare(editStub.saved, ["a b", "a b"])
        }

        function test_strategyRow() {
            const page = open(editPage)
            const row = findChild(page, "strategyRow")
            compare(findChild(row, "tileValue").text, "代理")
            compare(String(findChild(row, "tileValue").color), String(Theme.outline))
            rulesStub.editingStrategy = 0
            compare(findChild(row, "tileValue").text, "直連")
            mouseClick(row)
            compare(Router.currentRoute, "/settings/smart_url/edit/strategy")
        }

        function test_strategyChooser() {
            const page = open(strategyPage)
            compare(page.title, "策略")
            verify(findChild(page, "proxyTile").checkedTile)
            mouseClick(findChild(page, "directTile"))
            compare(rulesStub.editingStrategy, 0)
            verify(findChild(page, "directTile").checkedTile)
            verify(!findChild(page, "proxyTile").checkedTile)
            mouseClick(findChild(page, "proxyTile"))
            compare(rulesStub.editingStrategy, 1)
        }

        function test_applicationsHeader_data() {
            return [
                { tag: "all through the proxy", text: "取消全部選取", box: 1, icon: "check_box" },
                { tag: "none through the proxy", text: "全部選取", box: 0, icon: "check_box_outline_blank" },
                { tag: "mixed", text: "取消全部選取", box: 2, icon: "indeterminate_check_box" },
            ]
        }
        function test_applicationsHeader(data) {
            appsStub.headerText = data.text
            appsStub.headerBox = data.box
            const page = open(appsPage)
            tryVerify(() => findChild(page, "allRow"))
            compare(findChild(page, "allText").text, data.text)
            verify(findChild(page, "allText").font.bold)
            compare(findChild(page, "allBox").name, data.icon)
            mouseClick(findChild(page, "allRow"))
            compare(appsStub.calls, ["all"])
        }

        function test_applicationRows() {
            appsStub.applications = [{ id: "/usr/bin/a", name: "<b>Alpha</b>", icon: "", selected: false },
                                     { id: "/usr/bin/b", name: "Beta", icon: "", selected: true }]
            const page = open(appsPage)
            tryVerify(() => findChild(page, "appRow_1"))
            const alpha = findChild(page, "appRow_0")
            compare(findChild(alpha, "appName").text, "<b>Alpha</b>")
            compare(findChild(alpha, "appName").textFormat, Text.PlainText)
            compare(findChild(alpha, "appBox").name, "check_box") // not listed: through the proxy
            compare(findChild(findChild(page, "appRow_1"), "appBox").name, "check_box_outline_blank")
            mouseClick(findChild(page, "appRow_1"))
            compare(appsStub.calls, ["row 1"])
        }

        // Back asks the controller, which saves first; meanwhile the busy view covers the list.
        function test_applicationsLeave() {
            Router.push("/settings")
            stack.push(pageBelow, {}, StackView.Immediate)
            const page = stack.push(stackedAppsPage, {"routeUid": Router.topUid}, StackView.Immediate)
            waitForRendering(page)
            mouseClick(findChild(page, "backButton"))
            compare(appsStub.calls, ["leave"])
            compare(Router.currentRoute, "/settings") // the controller leaves, not the button
            verify(!shown(page, "leavingView"))
            appsStub.leaving = true
            verify(shown(page, "leavingView"))
            stack.clear(StackView.Immediate)
        }
    }
}
