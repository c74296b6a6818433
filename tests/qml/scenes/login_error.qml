import QtQuick
import Kivo
// The login form after a too short password was submitted from the keyboard.
Item {
    id: scene
    anchors.fill: parent
    function find(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    function stack() { return find(scene.Window.window.contentItem, "routeStack") }
    Component.onCompleted: Router.replaceAll("/login")
    Timer {
        interval: 300; running: true
        onTriggered: {
            const page = scene.stack().currentItem
            page.inputs[0].text = "12345"
            page.inputs[1].text = "abc"
            page.submit()
        }
    }
}
