import QtQuick

// The title bar's refresh action.
IconButton {
    objectName: "refreshButton"
    iconName: "refresh"
}
