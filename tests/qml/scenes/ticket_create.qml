import QtQuick
import Kivo
import "qrc:/qml/pages"
// The new-ticket form over a stand-in controller. The argument after "--": "empty", "filled"
// or "submitting".
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property string mode: argv[argv.length - 1]
    function find(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    QtObject {
        id: ctrl
        property var types: [{ label: "線路", value: 1 }, { label: "充值", value: 2 },
                             { label: "賬號", value: 3 }, { label: "其他", value: 0 }]
        property int titleLimit: 32
        property int contentLimit: 500
        property bool busy: scene.mode === "submitting"
        function filled(text) { return text.trim().length > 0 }
        function submit(type, title, content) {}
    }
    CreateTicketPage {
        id: page
        anchors.fill: parent
        controller: ctrl
        Component.onCompleted: {
            if (scene.mode === "empty")
                return
            page.type = 2
            scene.find(page, "titleField").field.text = "付款後套餐未生效"
            scene.find(page, "contentField").field.text = "訂單 KV20240601000001 已付款，\n但套餐仍顯示為免費版。"
        }
    }
}
