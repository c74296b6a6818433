import QtQuick
import Kivo
import "qrc:/qml/pages"
// The rule editor and the strategy chooser over stand-in controllers. The argument after "--":
// "new", "edit", "invalid" (the text kept with the notice), "busy" or "strategy" (the chooser).
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property string mode: argv.length > 0 ? argv[argv.length - 1] : "new"
    QtObject {
        id: rulesStub
        property int editingStrategy: scene.mode === "edit" || scene.mode === "strategy" ? 0 : 1
    }
    QtObject {
        id: editor
        property bool isNew: scene.mode !== "edit"
        property string domain: scene.mode === "edit" ? "tv.example.org" : scene.mode === "invalid" ? "例子.com" : ""
        property bool busy: scene.mode === "busy"
        function confirm(text) {}
    }
    Loader {
        anchors.fill: parent
        sourceComponent: scene.mode === "strategy" ? chooser : form
    }
    Component { id: form; EditSmartUrl { controller: editor; rules: rulesStub } }
    Component { id: chooser; EditSmartUrlStrat { rules: rulesStub } }
    Component.onCompleted: {
        if (mode === "invalid")
            Messenger.show("請輸入有效域名")
    }
}
