import QtQuick
import Kivo
import KivoTest
import "qrc:/qml/pages"
// The connect screen in one state (the argument after "--": 0..3) over real controllers with a
// PRO plan and a high-speed node.
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property var screen: TestOps.connectScreen(Number(argv[argv.length - 1]) || 0)
    ConnectPage {
        anchors.fill: parent
        controller: scene.screen.controller
        home: scene.screen.home
        navigator: scene.screen.navigator
    }
}
