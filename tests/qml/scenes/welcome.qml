import QtQuick
import Kivo
import "scene_support.js" as Scene
// The welcome screen on its first slide; with "actions" in the arguments, after the guide.
Item {
    id: scene
    anchors.fill: parent
    function revealActions() { Scene.currentPage(scene.Window.window).controller.showActions() }
    Component.onCompleted: {
        Router.replaceAll("/welcome")
        // Once the scene is in the window.
        if (Qt.application.arguments.indexOf("actions") >= 0)
            Qt.callLater(revealActions)
    }
}
