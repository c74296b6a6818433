import QtQuick
import Kivo
import "qrc:/qml/pages"
// The custom-rule list over a stand-in controller. The argument after "--": "empty", "filled",
// "selecting" (two of the rules selected) or "help".
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property string mode: argv.length > 0 ? argv[argv.length - 1] : "filled"
    QtObject {
        id: ctrl
        property var rules: scene.mode === "empty" ? [] : [
            { domain: "tv.example.org", strategy: 0 },
            { domain: "news.example.net", strategy: 0 },
            { domain: "video.example.com", strategy: 1 },
            { domain: "https://cdn.example.com/media", strategy: 1 },
            { domain: "a-very-long-subdomain-name.example.com", strategy: 1 },
        ]
        property bool selecting: scene.mode === "selecting"
        property var selected: selecting ? [1, 2] : []
        property int editingStrategy: 1
        function load() { return TestOps.resolved(rules.length > 0) }
        function startSelection(i) {}
        function toggleSelected(i) {}
        function endSelection() {}
        function confirmDelete() {}
    }
    SmartUrlPage {
        id: page
        anchors.fill: parent
        controller: ctrl
    }
    // Once the scene is in the window.
    Timer {
        running: scene.mode === "help"
        interval: 100
        onTriggered: scene.findHelp(page).open()
    }
    function findHelp(item) {
        for (let i = 0; i < item.data.length; ++i) {
            const child = item.data[i]
            if (child && child.objectName === "smartUrlHelp")
                return child
            const found = child && child.data ? findHelp(child) : null
            if (found)
                return found
        }
        return null
    }
}
