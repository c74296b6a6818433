import QtQuick
import QtQuick.Controls
import Kivo

// The title bar's refresh action.
ToolButton {
    id: button
    objectName: "refreshButton"
    property real iconSize: 24
    contentItem: Item {
        implicitWidth: 24
        implicitHeight: 24
        Icon { anchors.centerIn: parent; name: "refresh"; size: button.iconSize; color: Theme.onSurface }
    }
}
