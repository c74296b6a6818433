import QtQuick
import QtQuick.Shapes

// The "K" of our logo in any colour (the same strokes as assets/images/make-logo.sh draws).
Item {
    id: mark
    property color color: "white"
    implicitWidth: 48
    implicitHeight: 48

    Shape {
        layer.enabled: true
        layer.samples: 4
        // Drawn on the logo's 512 grid; the mark spans 148..400 × 112..400.
        width: 512
        height: 512
        readonly property real s: Math.min(mark.width, mark.height) / 288
        scale: s
        transformOrigin: Item.TopLeft
        x: mark.width / 2 - 274 * s
        y: mark.height / 2 - 256 * s
        ShapePath {
            strokeColor: mark.color
            strokeWidth: 56
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathMove { x: 176; y: 140 }
            PathLine { x: 176; y: 372 }
            PathMove { x: 340; y: 140 }
            PathLine { x: 214; y: 256 }
            PathLine { x: 340; y: 372 }
        }
        ShapePath {
            strokeWidth: -1
            fillColor: mark.color
            PathAngleArc { centerX: 372; centerY: 256; radiusX: 28; radiusY: 28; startAngle: 0; sweepAngle: 360 }
        }
    }
}
