import QtQuick
import QtQuick.Controls
import QtTest
import Kivo
import "qrc:/qml/pages"

// The settings and SOCKS port screens over stand-in controllers: which rows show, what they
// show, and that a tap reaches the controller once while disabled rows do not react.
Item {
    id: root
    width: 480
    height: 900

    QtObject {
        id: settingsStub
        property bool smartMode: false
        property bool wintunMode: false
        property bool wintunAvailable: false
        property bool websiteNav: true
        property int socksPort: 0
        property bool connected: false
        property int portInUse: 0
        property bool allowLan: false
        property string lanEndpoint: ""
        property int proxyTaps: 0
        property int wintunTaps: 0
        property var lanCalls: []
        function tapProxyMode() { proxyTaps++ }
        function tapWintunMode() { wintunTaps++ }
        function setWebsiteNav(on) { websiteNav = on }
        function setAllowLan(on) { lanCalls = lanCalls.concat([on]) }
        function setConnectionNotice(on) {}
    }
    QtObject { id: homeStub; property bool websiteEnabled: false }
    QtObject { id: connectStub; property bool notificationEnabled: true }
    QtObject {
        id: portStub
        property bool automatic: true
        property string portText: ""
        property bool busy: false
        property int confirms: 0
        function confirm() { confirms++ }
    }

    Component {
        id: settingsPage
        SettingsPage { anchors.fill: parent; controller: settingsStub; home: homeStub; connect: connectStub }
    }
    Component {
        id: socksPage
        SocksPortPage { anchors.fill: parent; controller: portStub }
    }

    TestCase {
        name: "SettingsPages"
        when: windowShown

        function init() {
            settingsStub.smartMode = false
            settingsStub.wintunMode = false
            settingsStub.wintunAvailable = false
            settingsStub.socksPort = 0
            settingsStub.connected = false
            settingsStub.portInUse = 0
            settingsStub.allowLan = false
            settingsStub.lanEndpoint = ""
            settingsStub.proxyTaps = 0
            settingsStub.wintunTaps = 0
            settingsStub.lanCalls = []
            homeStub.websiteEnabled = false
            portStub.automatic = true
            portStub.portText = ""
            portStub.busy = false
            portStub.confirms = 0
        }

        function row(page, name) { return findChild(page, name) }
        function openPort() {
            const page = createTemporaryObject(socksPage, root)
            waitForRendering(page)
            return page
        }
        function openSettings() {
            const page = createTemporaryObject(settingsPage, root)
            waitForRendering(page)
            return page
        }
        function switchOf(tile) { return findChild(tile, "tileSwitch") }
        function valueOf(tile) { return findChild(tile, "tileValue").text }

        function test_rowsShown() {
            const page = openSettings()
            for (const name of ["smartRow", "globalRow", "wintunRow", "socksPortRow", "allowLanRow", "smartRulesRow",
                                "darkThemeRow"])
                verify(row(page, name).visible, name)
            for (const name of ["proxyAppRow", "connectionNoticeRow", "websiteNavRow"])
                verify(!row(page, name).visible, name)
            homeStub.websiteEnabled = true
            verify(row(page, "websiteNavRow").visible)
            compare(findChild(row(page, "smartRow"), "tileTitle").font.pixelSize, 16)
            compare(findChild(row(page, "smartRow"), "tileSubtitle").font.pixelSize, 12)
        }

        // A tap on the row or on its switch reaches the controller once; the switch keeps
        // showing the controller's value.
        function test_switchesFollowTheController() {
            const page = openSettings()
            const smart = row(page, "smartRow")
            const global = row(page, "globalRow")
            verify(!switchOf(smart).checked)
            verify(switchOf(global).checked)
            mouseClick(switchOf(smart))
            compare(settingsStub.proxyTaps, 1)
            verify(!switchOf(smart).checked)
            mouseClick(global)
            compare(settingsStub.proxyTaps, 2)
            settingsStub.smartMode = true
            verify(switchOf(smart).checked)
            verify(!switchOf(global).checked)
        }

        function test_transparentRow() {
            const page = openSettings()
            const wintun = row(page, "wintunRow")
            verify(!wintun.enabled) // no transparent mode here
            mouseClick(wintun)
            compare(settingsStub.wintunTaps, 0)
            settingsStub.wintunAvailable = true
            verify(wintun.enabled)
            mouseClick(switchOf(wintun))
            compare(settingsStub.wintunTaps, 1)
            // On: smart and global are greyed out and do not react.
            settingsStub.wintunMode = true
            for (const name of ["smartRow", "globalRow"]) {
                const tile = row(page, name)
                verify(!tile.enabled)
                compare(String(findChild(tile, "tileTitle").color), String(tile.disabledText))
                mouseClick(tile)
                mouseClick(switchOf(tile))
            }
            compare(settingsStub.proxyTaps, 0)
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
            settingsStub.connected = data.connected
            settingsStub.socksPort = data.stored
            settingsStub.portInUse = data.inUse
            const page = openSettings()
            const tile = row(page, "socksPortRow")
            compare(valueOf(tile), data.shown)
            compare(String(findChild(tile, "tileValue").color), String(data.live ? Theme.primary : Theme.outline))
        }

        function test_lanRow() {
            const page = openSettings()
            const lan = row(page, "allowLanRow")
            verify(!findChild(lan, "tileDetail").visible)
            mouseClick(lan)
            compare(settingsStub.lanCalls, [true])
            settingsStub.allowLan = true
            settingsStub.lanEndpoint = "192.168.1.20:12343"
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

        function test_portScreen() {
            const page = openPort()
            verify(!findChild(page, "portInput"))
            mouseClick(findChild(page, "customTile"))
            tryVerify(() => !portStub.automatic)
            tryVerify(() => findChild(page, "portInput"))
            const input = findChild(page, "portInput")
            compare(input.field.maximumLength, 5)
            compare(input.hint, "端口範圍：1024～65535")
            input.field.forceActiveFocus()
            for (const key of [Qt.Key_1, Qt.Key_0, Qt.Key_8, Qt.Key_0, Qt.Key_0, Qt.Key_0])
                keyClick(key)
            tryCompare(portStub, "portText", "10800")
            mouseClick(findChild(page, "confirmButton"))
            tryCompare(portStub, "confirms", 1)
            waitForRendering(page)
            mouseClick(findChild(page, "automaticTile"))
            tryVerify(() => portStub.automatic)
            tryVerify(() => !findChild(page, "portInput"))
        }

        // A stored custom port opens the field filled in and focused.
        function test_portScreenPrefilled() {
            portStub.automatic = false
            portStub.portText = "23456"
            const page = openPort()
            const input = findChild(page, "portInput")
            compare(input.text, "23456")
            tryVerify(() => input.field.activeFocus)
        }

        function test_portScreenBusy() {
            portStub.busy = true
            const page = openPort()
            const button = findChild(page, "confirmButton")
            compare(button.text, "")
            portStub.busy = false
            compare(button.text, "確定")
            compare(button.width, 200)
        }
    }
}
