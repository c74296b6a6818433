import QtQuick
import Kivo
import "qrc:/qml/pages"
// The settings screen over a stand-in controller. The argument after "--" picks the state:
// "global", "smart", "connected" (live on an automatic port, shared with the local network) or
// "transparent" (the mode on, where a machine can run it).
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property string mode: argv.length > 0 ? argv[argv.length - 1] : "global"
    QtObject {
        id: ctrl
        property bool smartMode: scene.mode === "smart" || scene.mode === "connected"
        property bool wintunMode: scene.mode === "transparent"
        property bool wintunAvailable: scene.mode === "transparent"
        property bool websiteNav: true
        property int socksPort: scene.mode === "smart" ? 1080 : 0
        property bool connected: scene.mode === "connected"
        property int portInUse: connected ? 12345 : 0
        property bool allowLan: scene.mode === "connected"
        property string lanEndpoint: allowLan ? "192.168.1.20:12343" : ""
        function tapProxyMode() {}
        function tapWintunMode() {}
        function setWebsiteNav(on) {}
        function setAllowLan(on) {}
        function setConnectionNotice(on) {}
    }
    QtObject { id: homeStub; property bool websiteEnabled: true }
    SettingsPage {
        anchors.fill: parent
        controller: ctrl
        home: homeStub
        connect: null
    }
}
