import QtQuick
import Kivo
import KivoTest
import "qrc:/qml/pages"
// The connect screen in one state, over real controllers with a PRO plan and a high-speed node.
// Arguments after "--": the state 0..3, then optionally "wintun" (transparent mode) and a notice
// text to show.
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property var extra: argv.indexOf("--") >= 0 ? argv.slice(argv.indexOf("--") + 1) : []
    readonly property int state: Number(extra[0]) || 0
    readonly property bool wintun: extra.indexOf("wintun") >= 0
    readonly property string notice: extra.length > 1 && extra[extra.length - 1] !== "wintun" ? extra[extra.length - 1] : ""
    readonly property var screen: TestOps.connectScreen({ state: scene.state, wintun: scene.wintun })
    Component.onCompleted: if (notice !== "") Messenger.show(notice)
    ConnectPage {
        anchors.fill: parent
        controller: scene.screen.controller
        home: scene.screen.home
        navigator: scene.screen.navigator
    }
}
