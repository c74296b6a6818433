import QtQuick
import QtQuick.Controls
import Kivo

// The title bar's refresh action.
ToolButton {
    objectName: "refreshButton"
    contentItem: Item {
        implicitWidth: 24
        implicitHeight: 24
        Icon { anchors.centerIn: parent; name: "refresh"; color: Theme.onSurface }
    }
}
