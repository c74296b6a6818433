import QtQuick
import Kivo
// The home screen with the side menu open.
Item {
    anchors.fill: parent
    Component.onCompleted: Router.replaceAll("/home")
    Timer {
        interval: 200; running: true
        onTriggered: Registry.get("HomeController").drawerOpen = true
    }
}
