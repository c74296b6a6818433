import QtQuick
import Kivo
import KivoTest
import "qrc:/qml/pages"
// The settings screen over real controllers. The argument after "--" picks the state:
// "global", "smart", "connected" (live on an automatic port, shared with the local network) or
// "transparent" (the mode on, where a machine can run it).
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property string mode: argv.length > 0 ? argv[argv.length - 1] : "global"
    readonly property var screen: TestOps.settingsScreen({
        smart: mode === "smart" || mode === "connected",
        socksPort: mode === "smart" ? 1080 : 0,
        connected: mode === "connected",
        portInUse: 12345,
        allowLan: mode === "connected",
        wintunAvailable: mode === "transparent",
        wintunMode: mode === "transparent",
        websiteEnabled: true
    })
    SettingsPage {
        anchors.fill: parent
        controller: scene.screen.controller
        home: scene.screen.home
        connect: null
    }
}
