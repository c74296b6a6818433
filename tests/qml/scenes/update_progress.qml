import QtQuick
import Kivo
import KivoTest
// The installer download's dialog; the argument after "--" is "running", "unknown" (no length
// announced), "done" or "failed".
Item {
    id: scene
    anchors.fill: parent
    readonly property var argv: Qt.application.arguments
    readonly property string mode: argv[argv.length - 1]
    Component.onCompleted: {
        const state = mode === "done" ? 1 : mode === "failed" ? 2 : 0
        const download = TestOps.installerDownload(scene, state, 3670016, mode === "unknown" ? -1 : 5242880)
        Router.pushDialog("", "qrc:/qml/widget/UpdateProgressDialog.qml", { download: download })
    }
}
