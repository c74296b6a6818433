import QtQuick
import Kivo
import "scene_support.js" as Scene
// The login form after a too short password was submitted from the keyboard.
Item {
    id: scene
    anchors.fill: parent
    Component.onCompleted: Router.replaceAll("/login")
    Timer {
        interval: 300; running: true
        onTriggered: {
            const page = Scene.currentPage(scene.Window.window)
            page.inputs[0].text = "12345"
            page.inputs[1].text = "abc"
            page.submit()
        }
    }
}
