import QtQuick
import Kivo
import "qrc:/qml/pages"
// The per-application list over a stand-in controller. The argument after "--": "empty",
// "mixed" (some applications kept out of the proxy) or "leaving".
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property string mode: argv.length > 0 ? argv[argv.length - 1] : "mixed"
    QtObject {
        id: ctrl
        property var applications: scene.mode === "empty" ? [] : [
            { id: "/usr/bin/firefox", name: "Firefox", icon: "", selected: false },
            { id: "/usr/bin/thunderbird", name: "Thunderbird", icon: "", selected: true },
            { id: "/usr/bin/vim", name: "Vim", icon: "file:///usr/share/icons/locolor/32x32/apps/gvim.png", selected: false },
            { id: "/usr/bin/python3.11", name: "Python (v3.11)", icon: "", selected: true },
            { id: "/opt/應用/程式", name: "文字處理", icon: "", selected: false },
        ]
        property string headerText: "取消全部選取"
        property int headerBox: scene.mode === "empty" ? 1 : 2
        property bool leaving: scene.mode === "leaving"
        function load() { return TestOps.resolved(applications.length > 0) }
        function changeAllFilter() {}
        function switchFilter(i) {}
        function requestLeave() {}
    }
    ProxyAppPage {
        anchors.fill: parent
        controller: ctrl
    }
}
