import QtQuick
import Kivo
import KivoTest
import "qrc:/qml/pages"
// The nodes screen over a real controller whose list holds the demo nodes. The
// argument after "--" is "HTTPPORT:ID=ECHOPORT,..." from a running stand-in back end: icons come
// from it and each node's latency is measured against its echo responder.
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
        return { id: id, type: type, name: name, features: features, new: isNew || 0, address: "127.0.0.1",
                 port: echoPorts[id] || 0, region: "HK", nodeId: id,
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
    function group(name, items) { return { name: name, items: items } }
    readonly property var controller: TestOps.nodesScreen(
        [group("全部", hongKong), group("香港", hongKong), group("日本", japan), group("台灣", hongKong),
         group("新加坡", hongKong), group("美國", hongKong)],
        Object.assign({ group: "香港" }, hongKong[1]), 0)
    NodesPage {
        anchors.fill: parent
        controller: scene.controller
    }
}
