import QtQuick
import QtQuick.Controls
import Kivo
import "../../widget"

// A single choice among a few options as one outlined bar of equal segments; the chosen one
// is filled (no check mark). options: [{label, value}].
Item {
    id: root
    property var options: []
    property var value
    signal picked(var value)

    implicitWidth: 450
    implicitHeight: 40

    Row {
        anchors.fill: parent
        // qmllint disable unqualified
        Repeater {
            model: root.options
            AbstractButton {
                id: segment
                objectName: "segment_" + modelData.value
                required property var modelData
                required property int index
                readonly property bool chosen: modelData.value === root.value
                readonly property bool first: index === 0
                readonly property bool last: index === root.options.length - 1
                width: root.width / Math.max(1, root.options.length)
                height: root.height
                checkable: false
                onClicked: root.picked(modelData.value)

                background: Item {
                    // Rounded at the bar's ends only.
                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        visible: segment.chosen && (segment.first || segment.last)
                        color: Theme.secondaryContainer
                    }
                    Rectangle {
                        anchors.fill: parent
                        anchors.leftMargin: segment.first ? parent.height / 2 : 0
                        anchors.rightMargin: segment.last ? parent.height / 2 : 0
                        visible: segment.chosen
                        color: Theme.secondaryContainer
                    }
                    Rectangle {
                        anchors.fill: parent
                        visible: segment.hovered && !segment.chosen
                        radius: segment.first || segment.last ? height / 2 : 0
                        color: Theme.alpha(Theme.onSurface, 0.06)
                    }
                    Rectangle {
                        visible: !segment.first
                        width: 1
                        height: parent.height
                        color: Theme.outline
                    }
                }
                contentItem: AppLabel {
                    text: segment.modelData.label
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: Theme.fontBody
                    font.weight: Font.Medium
                    color: Theme.onSurface
                }
            }
        }
        // qmllint enable unqualified
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: Theme.outline
    }
}
