import QtQuick
import Kivo
import "qrc:/qml/pages"
// The SOCKS port screen over a stand-in controller. The argument after "--": "automatic",
// "custom", "invalid" or "range" (custom with the notice of each), "busy".
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property string mode: argv.length > 0 ? argv[argv.length - 1] : "automatic"
    QtObject {
        id: ctrl
        property bool automatic: scene.mode === "automatic"
        property string portText: ({ custom: "23456", invalid: "12a", range: "1023", busy: "23456" })[scene.mode] || ""
        property bool busy: scene.mode === "busy"
        function confirm() {}
    }
    SocksPortPage {
        anchors.fill: parent
        controller: ctrl
    }
    Component.onCompleted: {
        if (mode === "invalid")
            Messenger.show("無效的自定義端口")
        else if (mode === "range")
            Messenger.show("自定義端口範圍：1024～65535")
    }
}
