import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo

// A row with a radio mark (filled when value equals groupValue) and a label; a tap picks it.
ItemDelegate {
    id: tile
    property var value
    property var groupValue
    property string label
    readonly property bool checkedTile: value === groupValue
    signal picked(var value)

    width: parent ? parent.width : implicitWidth
    onClicked: picked(value)

    contentItem: RowLayout {
        spacing: Theme.spacingLarge
        Rectangle {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            radius: 10
            color: "transparent"
            border.width: 2
            border.color: tile.checkedTile ? Theme.primary : Theme.onSurfaceVariant
            Rectangle {
                anchors.centerIn: parent
                width: 10
                height: 10
                radius: 5
                color: Theme.primary
                visible: tile.checkedTile
            }
        }
        AppLabel {
            Layout.fillWidth: true
            text: tile.label
            font.pixelSize: Theme.fontBodyLarge
            color: Theme.onSurface
            elide: Text.ElideRight
        }
    }
}
