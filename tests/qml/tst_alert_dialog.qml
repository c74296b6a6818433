import QtQuick
import QtQuick.Controls
import QtTest
import Kivo
import "qrc:/qml/widget"

Item {
    id: root
    width: 800
    height: 600

    DialogHost { id: host; anchors.fill: parent }

    TestCase {
        name: "AlertDialog"
        when: windowShown

        property var result: "pending"
        property var shown: []

        function topPopup() {
            let top = null, topUid = -1
            for (const uid in host.popups) {
                if (Number(uid) > topUid) { topUid = Number(uid); top = host.popups[uid] }
            }
            return top
        }
        function open(options) {
            result = "pending"
            const self = this
            AppAlertDialog.alert(options).then(function (r) { self.result = r })
            const popup = topPopup()
            verify(popup !== null)
            tryCompare(popup, "opened", true)
            shown.push(popup)
            return popup
        }
        function cleanup() {
            for (let i = 0; i < 10; ++i)
                AppAlertDialog.close()
            tryVerify(function () { return Object.keys(host.popups).length === 0 })
            // A popup still fading out is modal too and would take the next test's outside click.
            tryVerify(function () { return shown.every(function (p) { return !p || !p.visible }) })
            shown = []
        }

        function test_buttons_data() {
            return [
                { tag: "nothing given: 取消 and 確定", options: { content: "內容" }, ok: true, cancel: "取消" },
                { tag: "only a cancel label: one button", options: { content: "內容", cancelLabel: "知道了" }, ok: false, cancel: "知道了" },
                { tag: "only a cancel action: one button", options: { content: "內容", onCancel: function () {} }, ok: false, cancel: "取消" },
                { tag: "ok label", options: { content: "內容", okLabel: "前往" }, ok: true, cancel: "取消" },
            ]
        }
        function test_buttons(data) {
            const popup = open(data.options)
            const ok = findChild(popup.contentItem, "alertOk")
            const cancel = findChild(popup.contentItem, "alertCancel")
            compare(ok.visible, data.ok)
            compare(cancel.visible, true)
            compare(cancel.text, data.cancel)
            if (data.ok)
                verify(cancel.x < ok.x) // cancel left of OK
        }

        function test_defaultButtonsResolve_data() {
            return [ { tag: "取消 → false", button: "alertCancel", expected: false },
                     { tag: "確定 → true", button: "alertOk", expected: true } ]
        }
        function test_defaultButtonsResolve(data) {
            const popup = open({ title: "提示", content: "確定要退出嗎？" })
            compare(AppAlertDialog.currentDialogName, "提示")
            mouseClick(findChild(popup.contentItem, data.button))
            tryCompare(this, "result", data.expected)
            compare(AppAlertDialog.isDialogOpen("提示"), false)
        }

        function test_outsideClickAndEscape_data() {
            return [
                { tag: "dismissible, outside click", dismissible: true, escape: false },
                { tag: "dismissible, Escape", dismissible: true, escape: true },
                { tag: "non-dismissible, outside click", dismissible: false, escape: false },
                { tag: "non-dismissible, Escape", dismissible: false, escape: true },
            ]
        }
        function test_outsideClickAndEscape(data) {
            const popup = open({ title: "結束應用程式", content: "正在連線中", dismissible: data.dismissible })
            if (data.escape)
                keyClick(Qt.Key_Escape)
            else
                mouseClick(root, 10, 10)
            if (data.dismissible) {
                tryCompare(this, "result", undefined)
                compare(AppAlertDialog.isDialogOpen("結束應用程式"), false)
            } else {
                wait(100)
                compare(result, "pending")
                compare(AppAlertDialog.isDialogOpen("結束應用程式"), true)
                verify(popup.visible)
            }
        }

        function test_sameTitleReplacesAndReuseKeeps() {
            const first = open({ title: "甲", content: "一" })
            const firstResult = { value: "pending" }
            AppAlertDialog.alert({ title: "甲", content: "二" })
            tryVerify(function () { return topPopup() !== first })
            compare(topPopup().content, "二")
            let reused = "pending"
            AppAlertDialog.alert({ title: "甲", content: "三", reuse: true }).then(function (r) { reused = r })
            tryVerify(function () { return reused === undefined })
            compare(topPopup().content, "二")
        }
    }
}
