import QtQuick

// The title bar's refresh action. Its arrow turns once on every press: a refresh keeps what is
// shown until the new data arrives, so without it nothing would answer the click.
IconButton {
    id: button
    objectName: "refreshButton"
    iconName: "refresh"
    readonly property bool turning: turn.running

    RotationAnimation {
        id: turn
        target: button.contentItem
        from: 0
        to: 360
        duration: 600
        easing.type: Easing.InOutCubic
    }
    onClicked: turn.restart()
}
