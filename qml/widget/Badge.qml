import QtQuick
import Kivo

// A small chip with a short text.
Rectangle {
    id: badge
    property alias text: label.text
    property alias textColor: label.color
    implicitWidth: label.implicitWidth + 8
    implicitHeight: label.implicitHeight + 8
    radius: 4
    color: Theme.primaryContainer
    AppLabel {
        id: label
        anchors.centerIn: parent
        font.pixelSize: Theme.fontLabel
        color: Theme.onPrimaryContainer
    }
}
