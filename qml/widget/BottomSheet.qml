import QtQuick
import Kivo

// A dialog route that slides up from the bottom edge, its top corners rounded. Escape and a
// click outside close it with no result; its content closes it with one through close(result),
// which the opener reads from the router's dialogClosed.
DialogPopup {
    id: sheet
    property real maximumHeight: parent ? parent.height : 0
    property real cornerRadius: 5
    property color color: Theme.dark ? Qt.lighter(Theme.surface, 1.55) : Theme.background

    anchors.centerIn: undefined
    width: Math.min(parent ? parent.width : preferredWidth, preferredWidth)
    height: Math.min(implicitHeight, maximumHeight)
    preferredWidth: 640 // a sheet keeps to a readable width on a wide window
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0

    background: Rectangle {
        radius: sheet.cornerRadius
        color: sheet.color
        // Only the top corners are rounded.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }
    }
    enter: Transition {
        NumberAnimation {
            property: "y"
            from: sheet.parent ? sheet.parent.height : 0
            to: sheet.parent ? sheet.parent.height - sheet.height : 0
            duration: 220
            easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation { property: "y"; to: sheet.parent ? sheet.parent.height : 0; duration: 150 }
    }

    function closeWith(result) { Router.closeDialog(uid, result) }
    onDismissRequested: Router.closeDialog(uid)
}
