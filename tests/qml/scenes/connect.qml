import QtQuick
import Kivo
import "qrc:/qml/pages"
// The connect screen in one state, over a stand-in controller with a PRO plan. Arguments after
// "--": the state 0..3, then optionally "wintun" (transparent mode) and a notice text to show.
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property var extra: argv.indexOf("--") >= 0 ? argv.slice(argv.indexOf("--") + 1) : []
    readonly property int state: Number(extra[0]) || 0
    readonly property bool wintun: extra.indexOf("wintun") >= 0
    readonly property string notice: extra.length > 1 && extra[extra.length - 1] !== "wintun" ? extra[extra.length - 1] : ""
    Component.onCompleted: if (notice !== "") Messenger.show(notice)
    QtObject {
        id: feed
        property var banners: []
        signal bannersReplaced()
    }
    QtObject {
        id: ctrl
        property var future: TestOps.resolved(1)
        property bool pending: scene.state === 1
        property int state: scene.state
        property var node: ({ name: "香港 02 · IPLC 高速專線", type: 2, iconUri: "" })
        property bool highSpeed: true
        property var websites: []
        property string modeLabel: scene.wintun ? "透明代理" : "智能代理"
        property bool websiteSwitch: true
        property bool hasPlan: true
        property real dataUsed: 0.35
        property string dataNumber: "65"
        property string dataUnit: "GB"
        property string planName: "PRO"
        signal planChanged()
        function timeLeft() { return { caption: "", number: "23", unit: "天", elapsed: 0.23, live: true } }
        function bannerFeed(owner) { return feed }
        function updateData() {}
        function tapConnect() {}
    }
    QtObject { id: home; property bool websiteEnabled: true; function toggleDrawer() {} }
    ConnectPage {
        anchors.fill: parent
        controller: ctrl
        home: home
    }
}
