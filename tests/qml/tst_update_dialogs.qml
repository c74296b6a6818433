import QtQuick
import QtQuick.Controls
import QtTest
import Kivo
import KivoTest
import "qrc:/qml/widget"

// The download dialog in each state and the release notes of the update alert.
Item {
    id: root
    width: 800
    height: 600

    DialogHost { id: host; anchors.fill: parent }
    Component { id: notesView; UpdateNotes { width: 360 } }
    SignalSpy { id: pressed; signalName: "pressed" }

    TestCase {
        name: "UpdateDialogs"
        when: windowShown

        function cleanup() { Router.replaceAll("/startup") }
        function topPopup() {
            let top = null, topUid = -1
            for (const uid in host.popups) {
                if (Number(uid) > topUid) { topUid = Number(uid); top = host.popups[uid] }
            }
            return top
        }
        function labelWithText(item, text) {
            if (item.text === text && item.visible)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = labelWithText(item.children[i], text)
                if (found)
                    return found
            }
            return null
        }

        function test_states_data() {
            return [
                { tag: "running", state: 0, total: 10000, title: "正在下載", button: "取消", percent: "49%", indeterminate: false },
                { tag: "no length", state: 0, total: -1, title: "正在下載", button: "取消", percent: "", indeterminate: true },
                { tag: "done", state: 1, total: -1, title: "下載完成", button: "關閉", percent: "100%", indeterminate: false },
                { tag: "failed", state: 2, total: 10000, title: "下載失敗", button: "關閉", percent: "49%", indeterminate: false },
            ]
        }
        function test_states(data) {
            const download = TestOps.installerDownload(root, data.state, 4999, data.total)
            pressed.clear()
            pressed.target = download
            const uid = Router.pushDialog("", "qrc:/qml/widget/UpdateProgressDialog.qml", { download: download })
            const popup = topPopup()
            verify(popup !== null)
            tryCompare(popup, "opened", true)
            verify(labelWithText(popup.contentItem, data.title) !== null)
            const bar = findChild(popup.contentItem, "updateProgressBar")
            compare(bar.indeterminate, data.indeterminate)
            const percent = findChild(popup.contentItem, "updateProgressPercent")
            compare(percent.visible, data.percent.length > 0)
            if (data.percent.length > 0)
                compare(percent.text, data.percent)
            const button = findChild(popup.contentItem, "alertCancel")
            compare(button.text, data.button)
            verify(!findChild(popup.contentItem, "alertOk").visible)
            popup.dismissRequested() // a click outside or the back request changes nothing
            compare(popup.opened, true)
            mouseClick(button)
            compare(pressed.count, 1)
            Router.closeDialog(uid)
        }

        function test_notesArePlainAndScroll() {
            let text = "<b>粗</b><img src=\"http://127.0.0.1:9/x.png\">\n"
            for (let i = 0; i < 80; ++i)
                text += "第 " + i + " 行\n"
            const notes = createTemporaryObject(notesView, root, { text: text })
            const label = findChild(notes, "updateNotes")
            compare(label.textFormat, Text.PlainText)
            verify(label.text.startsWith("<b>粗</b>"))
            verify(notes.height < notes.contentHeight) // taller than the dialog allows: it scrolls
            const brief = createTemporaryObject(notesView, root, { text: "一行" })
            compare(brief.height, brief.contentHeight)
        }
    }
}
