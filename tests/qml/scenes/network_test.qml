import QtQuick
import Kivo
import "qrc:/qml/pages"
import "qrc:/qml/pages/widget"
// The network test screen over a stand-in controller. The argument after "--" picks the state:
// "idle", "running", "cancelling", "finished", "cancelled", "failed", "no_node" or "help".
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property string mode: argv.length > 0 ? argv[argv.length - 1] : "idle"
    readonly property var states: ({"idle": 0, "running": 1, "cancelling": -1, "finished": 2, "cancelled": -2, "failed": -3,
                                    "no_node": 0, "help": 0})
    QtObject {
        id: ctrl
        property int state: scene.states[scene.mode] || 0
        property bool nodeChosen: scene.mode !== "no_node"
        property string nodeLine: nodeChosen ? "當前線路：日本 東京 高速線路（串流解鎖、遊戲加速、原生 IP）<b>01</b> [高速]"
                                             : "當前線路：智能線路"
        property string statusText: ({0: "檢測未開始", 1: "正在檢測..", "-1": "正在取消..", 2: "檢測已完成", "-2": "檢測已取消",
                                      "-3": "檢測未通過"})[state]
        property string buttonLabel: !nodeChosen ? "請選擇線路" : state === 0 ? "開始檢測" : state === 1 ? "取消檢測"
                                   : state === -1 ? "" : "重新檢測"
        property var results: ({0: [0, 0, 0, 0, 0], 1: [3, 2, 0, 0, 0], "-1": [3, 2, 0, 0, 0], 2: [3, 3, 3, 2, 1], "-2": [3, 1, 0, 0, 0],
                                "-3": [3, 3, 1, 0, 0]})[state]
        property var details: ({0: ["", "", "", "", ""], 1: ["35.00ms, 0.00%", "8012ms, 1520.33KB/s", "", "", ""],
                                "-1": ["35.00ms, 0.00%", "8012ms, 1520.33KB/s", "", "", ""],
                                2: ["35.00ms, 0.00%", "2411ms, 7800.12KB/s", "成功", "431.50ms, 0.00%", "8003ms, 24.40KB/s"],
                                "-2": ["35.00ms, 0.00%", "8001ms, 12.04KB/s", "", "", ""],
                                "-3": ["35.00ms, 0.00%", "2411ms, 7800.12KB/s", "失敗", "", ""]})[state]
        property int activeStep: state === 1 ? 2 : -1
        function pressButton() {}
        function openHelp() {}
    }
    NetworkTestPage {
        anchors.fill: parent
        controller: ctrl
    }
    // Opened once the scene is in the window, as the dialog host opens it.
    Loader {
        id: help
        active: false
        sourceComponent: NetworkTestHelp {}
    }
    Timer {
        running: scene.mode === "help"
        interval: 50
        onTriggered: help.active = true
    }
}
