import QtQuick
import Kivo
import "scene_support.js" as Scene
// The home screen with the side menu open.
Item {
    id: scene
    anchors.fill: parent
    Component.onCompleted: Router.replaceAll("/home")
    Timer {
        interval: 200; running: true
        onTriggered: Scene.currentPage(scene.Window.window).controller.drawerOpen = true
    }
}
