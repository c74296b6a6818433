import QtQuick
import Kivo
import "qrc:/qml/pages"
// One ticket's detail over a stand-in controller. The argument after "--": "open" (replied,
// with a conversation) or "closed".
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property bool closed: argv[argv.length - 1] === "closed"
    function reply(type, content, createdAt) {
        return { type: type, mine: type === 0, author: type === 0 ? "我" : "客服", content: content, createdAt: createdAt }
    }
    QtObject {
        id: ctrl
        property string id: "7"
        property bool closable: !scene.closed
        property var ticket: ({
            ticketId: 7, state: scene.closed ? 2 : 1, stateLabel: scene.closed ? "已關閉" : "已回復",
            title: "香港線路晚上很慢 <b>不是粗體</b>",
            content: "晚上九點後香港 02 速度只有 1Mbps。\n白天正常，換成日本線路也一樣。\n<img src=\"http://127.0.0.1:9/x.png\">",
            createdAt: "2024-06-21 21:14:03", updatedAt: "2024-06-22 09:30:11",
            responses: [
                scene.reply(1, "您好，我們已為香港 02 擴容，請重新連線後再試。", "2024-06-22 09:30:11"),
                scene.reply(0, "重新連線後好多了，謝謝！\n不過偶爾還是會斷線。", "2024-06-22 12:01:40"),
                scene.reply(1, "收到，我們會繼續觀察該線路的狀況。", "2024-06-22 14:22:05")
            ]
        })
        function load() { return TestOps.resolved(true) }
        function askClose() {}
    }
    TicketDetailPage {
        anchors.fill: parent
        controller: ctrl
    }
}
