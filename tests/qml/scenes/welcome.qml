import QtQuick
import Kivo
// The welcome screen on its first slide; with "actions" in the arguments, after the guide.
Item {
    anchors.fill: parent
    Component.onCompleted: {
        Router.replaceAll("/welcome")
        if (Qt.application.arguments.indexOf("actions") >= 0)
            Registry.get("WelcomeController").showActions()
    }
}
