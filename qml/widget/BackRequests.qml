import QtQuick
import Kivo

// Escape and the mouse's back button anywhere over the pages: both are the router's one back
// request, as the title bar's back button is. A dialog on top takes Escape itself.
Item {
    Shortcut {
        sequence: "Esc"
        enabled: !Router.dialogOnTop
        onActivated: Router.back()
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        onClicked: Router.back()
    }
}
