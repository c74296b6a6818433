import QtQuick
import QtQuick.Controls
import Kivo
import "../../widget"

// A single-choice row of segments in one rounded outline, without check marks.
Rectangle {
    id: selector
    property var options: [] // [{name, code}]
    property string current
    signal picked(string code)

    implicitHeight: 40
    implicitWidth: row.implicitWidth
    radius: height / 2
    color: "transparent"
    border.width: 1
    border.color: Theme.outline
    clip: true

    Row {
        id: row
        anchors.fill: parent
        // qmllint disable unqualified
        Repeater {
            model: selector.options
            AbstractButton {
                id: segment
                required property var modelData
                required property int index
                readonly property bool selected: modelData.code === selector.current
                objectName: "segment_" + modelData.name
                height: selector.height
                implicitWidth: Math.max(88, label.implicitWidth + 40)
                onClicked: selector.picked(modelData.code)
                background: Item {
                    // The selected segment is filled, clipped to the outline's rounding.
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 1
                        radius: segment.index === 0 || segment.index === selector.options.length - 1 ? height / 2 : 0
                        color: segment.selected ? Theme.secondaryContainer
                             : segment.hovered ? Theme.alpha(Theme.onSurface, 0.06)
                                               : "transparent"
                        // Square off the inner side of an end segment.
                        Rectangle {
                            visible: selector.options.length > 1 && parent.radius > 0
                            width: parent.width / 2
                            height: parent.height
                            x: segment.index === 0 ? parent.width / 2 : 0
                            color: parent.color
                        }
                    }
                    Rectangle {
                        visible: segment.index > 0
                        width: 1
                        height: parent.height
                        color: Theme.outline
                    }
                }
                contentItem: AppLabel { // qmllint disable deferred-property-id
                    id: label
                    text: segment.modelData.name
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.Medium
                    color: segment.selected ? Theme.onPrimaryContainer : Theme.onSurface
                }
            }
        }
        // qmllint enable unqualified
    }
}
