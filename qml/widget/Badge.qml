import QtQuick
import QtQuick.Controls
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
    Label {
        id: label
        anchors.centerIn: parent
        textFormat: Text.PlainText // tags come from the server
        font.pixelSize: 12
        color: Theme.onPrimaryContainer
    }
}
