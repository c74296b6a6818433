import QtQuick
import QtTest
import Kivo
import "qrc:/qml/widget"

Item {
    id: root
    width: 800
    height: 600

    Item {
        id: box
        width: 800
        height: 600
        NoticeLayer { id: layer; anchors.fill: parent }
    }

    SignalSpy { id: requests; target: Messenger; signalName: "noticeRequested" }

    TestCase {
        name: "NoticeLayer"
        when: windowShown

        function init() {
            Router.replaceAll("/home")
            requests.clear()
        }

        function test_width_data() {
            return [ { tag: "451 wide: fixed 400", width: 451, expected: 400 },
                     { tag: "450 wide: spans the window", width: 450, expected: 450 - 2 * layer.margin },
                     { tag: "360 wide", width: 360, expected: 360 - 2 * layer.margin } ]
        }
        function test_width(data) {
            box.width = data.width
            Messenger.show("已複製")
            compare(layer.notice.width, data.expected)
            compare(layer.notice.x, (data.width - data.expected) / 2)
            verify(layer.notice.y + layer.notice.height < box.height) // above the bottom edge
        }

        function test_secondReplacesFirstAtOnce() {
            box.width = 800
            Messenger.show("第一條")
            wait(300)
            Messenger.show("第二條")
            compare(layer.text, "第二條")
            verify(layer.notice.visible)
            // The second shows for its full time, from now.
            compare(layer.remainingTimer.interval, 4000)
            verify(layer.remainingTimer.running)
        }

        function test_networkNoticeOffersDiagnosis() {
            Messenger.showWithUrl()
            compare(layer.text, "網路錯誤, 請檢查網路或稍候再試")
            compare(layer.remainingTimer.interval, 6000)
            const action = findChild(layer.notice, "noticeAction")
            // Offered only once the client has the diagnosis screen: the tap would otherwise show
            // the start-up screen, which replaces the whole stack.
            if (!Router.knowsRoute("/diagnose")) {
                verify(!action.visible)
                return
            }
            verify(action.visible)
            compare(action.text, "診斷")
            mouseClick(action)
            compare(Router.currentRoute, "/diagnose")
            requests.clear()
            Messenger.showWithUrl() // already on the diagnosis screen
            compare(requests.count, 0)
        }

        function test_plainNoticeHasNoAction() {
            Messenger.show("已複製")
            verify(!findChild(layer.notice, "noticeAction").visible)
        }
    }
}
