import QtQuick
import Kivo
import KivoTest
import "qrc:/qml/pages"
// The network diagnosis over scripted checks. The argument after "--" picks the view: idle,
// running, passed, amber, failed (with the three contact lines) or cancelled.
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property string view: argv[argv.length - 1]
    readonly property var fixtures: ({
        idle: {},
        running: { probes: ["wait"] },
        passed: {},
        amber: { status: 204, overseas: false, probes: ["network", "ok"] },
        failed: { probes: ["network", "network"], officialUrl: "https://www.kivo.test",
                  email: "support@kivo.test", groupUrl: "https://t.me/kivo_test" },
        cancelled: { status: -1 },
    })
    readonly property var stage: TestOps.diagnoseStage(scene, fixtures[view] || {})

    DiagnosePage {
        id: page
        anchors.fill: parent
        controller: scene.stage.controller
        Component.onCompleted: {
            if (scene.view !== "idle")
                page.controller.press()
            if (scene.view === "cancelled")
                cancelLater.start()
        }
    }
    Timer {
        id: cancelLater
        interval: 100
        onTriggered: page.controller.press()
    }
}
