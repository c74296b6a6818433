import QtQuick
import QtQuick.Controls
import QtTest
import Kivo
import KivoTest
import "qrc:/qml/widget"

Item {
    id: root
    width: 600
    height: 700

    Component {
        id: valueLabel
        Label { property var value; text: String(value) }
    }
    Component {
        id: loaderView
        LoaderView { anchors.fill: parent; delegate: valueLabel }
    }
    Component {
        id: loaderPage
        AppLoaderPage {
            width: 600
            height: 700
            property var forces: []
            property var next: null
            load: function (force) { forces.push(force); return next }
            delegate: valueLabel
        }
    }
    Component {
        id: tabPage
        TabLoaderPage {
            width: 600
            height: 700
            tabLabels: ["全部", "未付款"]
            property var forces: []
            property var next: null
            load: function (force) { forces.push(force); return next }
            views: [valueLabel, valueLabel]
        }
    }

    NoticeLayer { anchors.fill: parent }
    SignalSpy { id: requests; target: Messenger; signalName: "noticeRequested" }

    TestCase {
        name: "LoaderView"
        when: windowShown

        function init() {
            Router.replaceAll("/home")
        }

        function test_errorTexts_data() {
            return [
                { tag: "network", kind: "network", text: "網路錯誤", notices: 1, logouts: 0 },
                { tag: "session expired", kind: "expired", text: "登錄過期", notices: 0, logouts: 1 },
                { tag: "other back-end error", kind: "service", text: "服務錯誤", notices: 0, logouts: 0 },
                { tag: "anything else", kind: "other", text: "未知錯誤", notices: 0, logouts: 0 },
            ]
        }
        function test_errorTexts(data) {
            requests.clear()
            const logoutsBefore = TestOps.logouts
            const view = createTemporaryObject(loaderView, root, { operation: TestOps.failed(data.kind) })
            const error = findChild(view, "errorView")
            verify(error.visible)
            compare(findChild(error, "errorText").text, data.text)
            verify(findChild(error, "retryButton").visible)
            tryCompare(TestOps, "logouts", logoutsBefore + data.logouts)
            wait(0)
            compare(requests.count, data.notices)
        }

        function test_noValueIsUnknownWithRetry() {
            const view = createTemporaryObject(loaderView, root, { operation: TestOps.empty() })
            const spy = createTemporaryObject(signalSpy, root, { target: view, signalName: "retry" })
            compare(findChild(view, "errorText").text, "未知錯誤")
            mouseClick(findChild(view, "retryButton"))
            compare(spy.count, 1)
        }

        function test_busyThenContent() {
            const view = createTemporaryObject(loaderView, root, { operation: TestOps.running() })
            verify(findChild(view, "busyView").visible)
            verify(!findChild(view, "errorView").visible)
            view.operation = TestOps.resolved("香港 01")
            verify(!findChild(view, "busyView").visible)
            compare(view.contentItem.text, "香港 01")
        }

        function test_initialValueWithoutOperation() {
            const view = createTemporaryObject(loaderView, root, { initialValue: 5 })
            compare(view.contentItem.text, "5")
        }

        function test_emptyView() {
            const empty = createTemporaryObject(emptyView, root, { noun: "設備" })
            compare(findChild(empty, "emptyText").text, "暫無設備")
            const plain = createTemporaryObject(emptyView, root)
            compare(findChild(plain, "emptyText").text, "暫無數據")
        }

        function test_firstLoadForceload_data() {
            const rows = []
            for (const frame of [ { name: "loader page", page: loaderPage }, { name: "tab page", page: tabPage } ]) {
                rows.push({ tag: frame.name + ", no arguments", page: frame.page, args: ({}), force: false })
                rows.push({ tag: frame.name + ", null arguments", page: frame.page, args: null, force: false })
                rows.push({ tag: frame.name + ", forceload false", page: frame.page, args: ({ forceload: false }), force: false })
                rows.push({ tag: frame.name + ", forceload true", page: frame.page, args: ({ forceload: true }), force: true })
            }
            return rows
        }
        function test_firstLoadForceload(data) {
            const page = createTemporaryObject(data.page, root, { args: data.args, next: TestOps.running() })
            compare(page.forces, [data.force])
        }

        function test_refreshHiddenWhileLoading() {
            const pending = TestOps.running()
            const page = createTemporaryObject(loaderPage, root, { refreshable: true, next: pending })
            const refresh = findChild(page.header, "refreshButton")
            verify(!refresh.visible)
            page.next = TestOps.failed("service")
            page.update(true)
            verify(refresh.visible) // shown again next to the error view
            mouseClick(findChild(page, "retryButton"))
            compare(page.forces, [false, true, false]) // retry does not force
        }

        // Refreshing over what is shown keeps it in place until the new data is in: the arrow
        // turns so that the click is answered.
        function test_refreshAnswersTheClick() {
            const page = createTemporaryObject(loaderPage, root, { refreshable: true, next: TestOps.resolved("a") })
            const refresh = findChild(page.header, "refreshButton")
            tryVerify(() => refresh.visible)
            verify(!refresh.turning)
            page.next = TestOps.resolved("b") // at once: nothing else changes on the screen
            mouseClick(refresh)
            verify(refresh.visible)
            verify(refresh.turning)
            compare(page.forces, [false, true])
            tryVerify(() => !refresh.turning)
        }

        function test_tabPageRetryForces() {
            const page = createTemporaryObject(tabPage, root, { next: TestOps.failed("network") })
            page.next = TestOps.resolved("訂單")
            mouseClick(findChild(page, "retryButton"))
            compare(page.forces, [false, true])
            compare(findChild(page, "tabs").count, 2)
        }
    }

    Component { id: emptyView; EmptyView {} }
    Component { id: signalSpy; SignalSpy {} }
}
