import QtQuick
import QtQuick.Controls
import Kivo

// A tool button showing one icon, centred in a 24 × 24 box.
ToolButton {
    id: button
    property string iconName
    property real iconSize: 24
    property color iconColor: Theme.onSurface
    contentItem: Item {
        implicitWidth: 24
        implicitHeight: 24
        Icon { anchors.centerIn: parent; name: button.iconName; size: button.iconSize; color: button.iconColor }
    }
}
