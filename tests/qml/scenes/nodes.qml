import QtQuick
import Kivo
import "qrc:/qml/pages"
// The nodes screen over a stand-in controller with the back end's demo nodes. The argument after
// "--" is "HTTPPORT:ID=ECHOPORT,..." from a running stand-in back end: icons come from it and
// each node's latency is measured against its echo responder.
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property string spec: argv.length > 0 && argv[argv.length - 1].indexOf(":") > 0 ? argv[argv.length - 1] : "0:"
    readonly property string httpPort: spec.split(":")[0]
    readonly property var echoPorts: {
        const ports = {}
        for (const pair of spec.split(":")[1].split(",")) {
            const [id, port] = pair.split("=")
            if (port)
                ports[id] = Number(port)
        }
        return ports
    }
    function node(id, type, name, features, isNew) {
        return { id: id, type: type, name: name, features: features, isNew: isNew || 0, address: "127.0.0.1",
                 port: echoPorts[id] || 0,
                 iconUri: httpPort !== "0" ? "http://127.0.0.1:" + httpPort + "/images/node_" + id + ".png" : "" }
    }
    readonly property var hongKong: [
        node(1, 0, "香港 01", "普通線路 · 不限流量"),
        node(2, 1, "香港 02 PRO", "PRO 線路 · 低延遲"),
        node(3, 2, "香港 03 高速", "PRO 高速 · 串流解鎖"),
        node(4, 3, "香港 IPLC", "PREMIUM 專線 · IPLC", 1),
        node(13, 0, "香港 深港專線 IPLC 高速 Netflix Disney+ 解鎖節點", "試用線路 · 限時體驗 · 串流媒體與遊戲加速 · 原生 IP", 1)
    ]
    readonly property var japan: [node(5, 0, "日本 東京 01", "普通線路 · 不限流量"),
                                  node(6, 1, "日本 大阪 PRO", "PRO 線路 · 遊戲加速")]
    QtObject {
        id: ctrl
        property var future: TestOps.resolved(1)
        property var groupNames: ["全部", "香港", "日本", "台灣", "新加坡", "美國"]
        property string groupName: "香港"
        property int initialTab: 1
        property int nodeId: 2
        property bool loading: false
        signal groupsChanged()
        function nodesOf(index) { return index === 2 ? scene.japan : scene.hongKong }
        function positionInGroup(index) { return index === 1 ? 2 : 0 }
        function initialScroll(height, k, n) { return 0 }
        function updateNodes() {}
        function onNodeTap(node) { return false }
        Component.onCompleted: Qt.callLater(groupsChanged)
    }
    NodesPage {
        anchors.fill: parent
        controller: ctrl
    }
}
