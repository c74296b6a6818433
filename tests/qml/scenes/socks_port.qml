import QtQuick
import Kivo
import KivoTest
import "qrc:/qml/pages"
// The SOCKS port screen over a real controller. The argument after "--": "automatic",
// "custom", "invalid" or "range" (custom with the notice of each), "busy".
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property string mode: argv.length > 0 ? argv[argv.length - 1] : "automatic"
    readonly property var controller: TestOps.socksPortScreen(
        mode === "automatic" ? {}
        : mode === "custom" ? { socksPort: 23456 }
        : mode === "busy" ? { portText: "23456", busy: true }
        : { portText: mode === "invalid" ? "12a" : "1023" })
    SocksPortPage {
        anchors.fill: parent
        controller: scene.controller
    }
    Component.onCompleted: {
        if (mode === "invalid")
            Messenger.show("無效的自定義端口")
        else if (mode === "range")
            Messenger.show("自定義端口範圍：1024～65535")
    }
}
