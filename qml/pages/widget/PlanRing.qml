import QtQuick
import QtQuick.Shapes
import Kivo

// A 100 px ring filled clockwise from the top to `value` (0..1) over a faint track.
Item {
    id: root
    property real value: 0
    property color color: Theme.primary
    implicitWidth: 100
    implicitHeight: 100
    Behavior on value { NumberAnimation { duration: 500; easing.type: Easing.OutCubic } }

    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: Theme.alpha(root.color, 0.18)
            strokeWidth: 5
            fillColor: "transparent"
            PathAngleArc { centerX: 50; centerY: 50; radiusX: 47.5; radiusY: 47.5; startAngle: 0; sweepAngle: 360 }
        }
        ShapePath {
            strokeColor: root.value > 0.001 ? root.color : "transparent"
            strokeWidth: 5
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: 50; centerY: 50; radiusX: 47.5; radiusY: 47.5
                startAngle: -90
                sweepAngle: 360 * Math.max(0, Math.min(1, root.value))
            }
        }
    }
}
