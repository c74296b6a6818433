import QtQuick
import Kivo
import "qrc:/qml/pages"
// The reply form over a stand-in controller, with a message typed.
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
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
        property string id: "7"
        property int limit: 500
        property bool busy: false
        function filled(text) { return text.trim().length > 0 }
        function submit(text) {}
    }
    ResponseTicketPage {
        id: page
        anchors.fill: parent
        controller: ctrl
        Component.onCompleted: scene.find(page, "replyField").field.text = "重新連線後好多了，謝謝！\n不過偶爾還是會斷線。"
    }
}
