import QtQuick
import Kivo
import "qrc:/qml/pages"
// The ticket list over a stand-in controller. The argument after "--" is the tab (0-3); the
// closed tab is empty. One title carries markup, which must show as typed.
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property int tab: Number(argv[argv.length - 1]) || 0
    function ticket(id, title, state, createdAt) {
        const labels = { 0: "待回復", 1: "已回復", 2: "已關閉" }
        return { ticketId: id, title: title, content: "", state: state, stateLabel: labels[state] || "",
                 createdAt: createdAt, updatedAt: createdAt, responses: [] }
    }
    readonly property var waiting: [
        ticket(7, "香港線路晚上很慢，九點後只有 1Mbps，重新連線也一樣，請幫忙看看是哪裡的問題", 0, "2024-06-21 21:14:03"),
        ticket(6, "<b>付款</b>後套餐未生效 <img src=\"http://127.0.0.1:9/x.png\">", 0, "2024-06-20 10:02:45")
    ]
    readonly property var replied: [ticket(5, "日本節點無法連線", 1, "2024-06-18 08:30:00"),
                                     ticket(4, "如何在多台設備使用", 1, "2024-06-11 19:45:12")]
    readonly property var unknown: [ticket(3, "舊版工單", 5, "2024-05-02 12:00:00")]
    QtObject {
        id: ctrl
        property var all: scene.waiting.concat(scene.replied, scene.unknown)
        property var waiting: scene.waiting
        property var replied: scene.replied
        property var closed: []
        property var future: null
        function load(force) { future = TestOps.resolved(true); return future }
    }
    TicketPage {
        id: page
        anchors.fill: parent
        controller: ctrl
        Component.onCompleted: page.tabIndex = scene.tab
    }
}
