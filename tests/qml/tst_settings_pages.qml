import QtQuick
import QtQuick.Controls
import QtTest
import Kivo
import KivoTest
import "qrc:/qml/pages"

// The settings and SOCKS port screens over real controllers with stand-in services: which rows
// show, what they show, and that a tap changes the setting once while disabled rows do not react.
Item {
    id: root
    width: 480
    height: 900

    Component {
        id: settingsPage
        SettingsPage { anchors.fill: parent }
    }
    Component {
        id: socksPage
        SocksPortPage { anchors.fill: parent }
    }

    TestCase {
        name: "SettingsPages"
        when: windowShown

        function row(page, name) { return findChild(page, name) }
        function openSettings(options) {
            const screen = TestOps.settingsScreen(options || {})
            const page = createTemporaryObject(settingsPage, root,
                                               { controller: screen.controller, home: screen.home, connect: null })
            waitForRendering(page)
            return page
        }
        function openPort(options) {
            const page = createTemporaryObject(socksPage, root, { controller: TestOps.socksPortScreen(options || {}) })
            waitForRendering(page)
            return page
        }
        function switchOf(tile) { return findChild(tile, "tileSwitch") }
        function valueOf(tile) { return findChild(tile, "tileValue").text }

        function test_rowsShown() {
            const page = openSettings()
            for (const name of ["smartRow", "globalRow", "wintunRow", "socksPortRow", "allowLanRow", "smartRulesRow",
                                "darkThemeRow", "hideAppRow"])
                verify(row(page, name).visible, name)
            for (const name of ["proxyAppRow", "connectionNoticeRow", "websiteNavRow"])
                verify(!row(page, name).visible, name)
            compare(findChild(row(page, "smartRow"), "tileTitle").font.pixelSize, 16)
            compare(findChild(row(page, "smartRow"), "tileSubtitle").font.pixelSize, 12)
            // The back end's website flag arrives with the home screen's start-up load.
            const allowed = openSettings({ websiteEnabled: true })
            tryVerify(() => row(allowed, "websiteNavRow").visible)
        }

        // A tap on the row or on its switch changes the mode once; the switches show the
        // controller's value.
        function test_switchesFollowTheController() {
            const page = openSettings()
            const smart = row(page, "smartRow")
            const global = row(page, "globalRow")
            verify(!switchOf(smart).checked)
            verify(switchOf(global).checked)
            mouseClick(switchOf(smart))
            compare(page.controller.smartMode, true)
            verify(switchOf(smart).checked)
            verify(!switchOf(global).checked)
            mouseClick(global)
            compare(page.controller.smartMode, false)
            verify(!switchOf(smart).checked)
            verify(switchOf(global).checked)
        }

        function test_transparentRow() {
            const plain = openSettings()
            const unavailable = row(plain, "wintunRow")
            verify(!unavailable.enabled) // no transparent mode in this build
            mouseClick(unavailable)
            compare(plain.controller.wintunMode, false)
            // On: smart and global are greyed out and do not react.
            const page = openSettings({ wintunAvailable: true, wintunMode: true })
            verify(row(page, "wintunRow").enabled)
            verify(switchOf(row(page, "wintunRow")).checked)
            for (const name of ["smartRow", "globalRow"]) {
                const tile = row(page, name)
                verify(!tile.enabled)
                compare(String(findChild(tile, "tileTitle").color), String(Theme.disabledContent))
                mouseClick(tile)
                mouseClick(switchOf(tile))
            }
            compare(page.controller.smartMode, false)
        }

        function test_socksPortValue_data() {
            return [
                { tag: "automatic", connected: false, stored: 0, inUse: 0, shown: "自動", live: false },
                { tag: "stored", connected: false, stored: 1080, inUse: 0, shown: "1080", live: false },
                { tag: "connected on an automatic port", connected: true, stored: 0, inUse: 12345, shown: "12345", live: true },
                { tag: "connected on a custom port", connected: true, stored: 23456, inUse: 23456, shown: "23456", live: true },
            ]
        }
        function test_socksPortValue(data) {
            const page = openSettings({ connected: data.connected, socksPort: data.stored, portInUse: data.inUse })
            const tile = row(page, "socksPortRow")
            compare(valueOf(tile), data.shown)
            compare(String(findChild(tile, "tileValue").color), String(data.live ? Theme.primary : Theme.outline))
        }

        // Sharing with the local network shows where other machines reach the proxy.
        function test_lanRow() {
            const page = openSettings({ connected: true, portInUse: 12345 })
            const lan = row(page, "allowLanRow")
            verify(!findChild(lan, "tileDetail").visible)
            mouseClick(lan)
            compare(page.controller.allowLan, true)
            verify(findChild(lan, "tileDetail").visible)
            compare(findChild(lan, "tileDetail").text, "192.168.1.20:12343")
        }

        function test_darkTheme() {
            const page = openSettings()
            const before = Theme.dark
            const tile = row(page, "darkThemeRow")
            compare(switchOf(tile).checked, before)
            mouseClick(switchOf(tile))
            compare(Theme.dark, !before)
            compare(switchOf(tile).checked, !before)
            mouseClick(tile)
            compare(Theme.dark, before)
        }

        // The taskbar choice is the tray service's: the switch shows it and a tap turns it over.
        function test_hideFromTaskbar() {
            const page = openSettings()
            const tile = row(page, "hideAppRow")
            compare(findChild(tile, "tileTitle").text, "任務欄隱藏")
            compare(findChild(tile, "tileSubtitle").text, "最小化時隱藏到系統托盤，不在任務欄顯示")
            compare(switchOf(tile).checked, false)
            mouseClick(tile)
            compare(page.controller.hideApp, true)
            compare(switchOf(tile).checked, true)
            mouseClick(switchOf(tile))
            compare(page.controller.hideApp, false)
            compare(switchOf(tile).checked, false)
        }

        function test_portScreen() {
            const page = openPort()
            verify(!findChild(page, "portInput"))
            mouseClick(findChild(page, "customTile"))
            tryVerify(() => !page.controller.automatic)
            tryVerify(() => findChild(page, "portInput"))
            const input = findChild(page, "portInput")
            compare(input.field.maximumLength, 5)
            compare(input.hint, "端口範圍：1024～65535")
            input.field.forceActiveFocus()
            for (const key of [Qt.Key_1, Qt.Key_0, Qt.Key_8, Qt.Key_0, Qt.Key_0, Qt.Key_0])
                keyClick(key)
            tryCompare(page.controller, "portText", "10800")
            mouseClick(findChild(page, "automaticTile"))
            tryVerify(() => page.controller.automatic)
            tryVerify(() => !findChild(page, "portInput"))
        }

        // A stored custom port opens the field filled in and focused.
        function test_portScreenPrefilled() {
            const page = openPort({ socksPort: 23456 })
            const input = findChild(page, "portInput")
            compare(input.text, "23456")
            tryVerify(() => input.field.activeFocus)
        }

        function test_portScreenBusy() {
            const busy = openPort({ portText: "23456", busy: true })
            compare(findChild(busy, "confirmButton").text, "")
            const idle = openPort({ portText: "23456" })
            const button = findChild(idle, "confirmButton")
            compare(button.text, "確定")
            compare(button.width, 200)
        }
    }
}
