import QtQuick
import QtTest
import Kivo
import "qrc:/qml/widget"

Item {
    id: root
    width: 600
    height: 700

    QrCodeView { id: code; width: 200; height: 200; text: "https://kivo.test/download" }
    DialogHost { id: host; anchors.fill: parent }

    TestCase {
        name: "QrCode"
        when: windowShown

        function openPopup() {
            const uids = Object.keys(host.popups)
            compare(uids.length, 1)
            const popup = host.popups[uids[0]]
            tryCompare(popup, "opened", true)
            return popup
        }
        function cleanup() {
            code.text = "https://kivo.test/download"
            tryVerify(function () { return Object.keys(host.popups).length === 0 })
        }

        function test_tapShowsItLarge_data() {
            return [ { tag: "closed by a tap", escape: false }, { tag: "closed by Escape", escape: true } ]
        }
        function test_tapShowsItLarge(data) {
            const depth = Router.depth
            mouseClick(code)
            compare(Router.depth, depth + 1)
            const popup = openPopup()
            // Over the whole window, the same code, as large as it fits with a margin of 8.
            compare(popup.width, popup.parent.width)
            compare(popup.height, popup.parent.height)
            const large = findChild(popup.contentItem, "largeQrCode")
            compare(large.text, code.text)
            compare(large.color, code.color)
            compare(Math.min(large.width, large.height), Math.min(popup.width, popup.height) - 16)
            if (data.escape)
                keyClick(Qt.Key_Escape)
            else
                mouseClick(popup.contentItem)
            tryCompare(Router, "depth", depth)
        }

        function test_nothingToEnlargeWithoutACode() {
            code.text = ""
            const depth = Router.depth
            mouseClick(code)
            compare(Router.depth, depth)
        }
    }
}
