import QtQuick
import QtQuick.Controls
import Kivo

// The modal frame of every dialog route. The router opens and closes it; outside clicks and the
// back request (Escape) only ask for dismissal, which the dialog's owner may refuse. A dialog
// belongs to the page it was opened on: while a later page covers that page it is hidden, and it
// shows again when that page leaves.
Popup {
    id: popup
    property int uid
    property bool dismissible: true
    property bool closedByRoute: false
    property bool covered: false
    property real preferredWidth: 400

    signal dismissRequested()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.max(260, Math.min(preferredWidth, (parent ? parent.width : preferredWidth) - 48))
    modal: true
    focus: true
    padding: 0
    closePolicy: dismissible ? (Popup.CloseOnEscape | Popup.CloseOnPressOutside) : Popup.NoAutoClose

    background: Rectangle {
        radius: 24
        color: Theme.dark ? Qt.lighter(Theme.surface, 1.55) : Theme.background
    }
    Overlay.modal: Rectangle { color: Theme.alpha(Theme.scrim, 0.45) }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
        NumberAnimation { property: "scale"; from: 0.94; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: 100 }
    }

    // The router closed this route: go away for good.
    function closeFromRoute() {
        closedByRoute = true
        if (opened || visible)
            close()
        destroy(250)
    }

    // The router's back request while this dialog is on top: what Escape does.
    function requestBack() {
        if (dismissible)
            close()
    }

    onCoveredChanged: {
        if (closedByRoute)
            return
        if (covered)
            close()
        else
            open()
    }
    onClosed: {
        if (!closedByRoute && !covered)
            dismissRequested()
    }
    Component.onCompleted: {
        if (!covered)
            open()
    }
}
