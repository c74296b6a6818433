import QtQuick
import QtQuick.Shapes
import Kivo

// Three round-capped arcs turning together while their sweeps shrink and grow. Switched off,
// the current period plays to its end and stops.
Item {
    id: root
    property real size: 48
    property real strokeWidth: 4
    property color color: Theme.primary
    property int period: 1500
    property bool running: true
    property real t: 0 // position within the period, 0..1
    readonly property alias animating: cycle.running

    implicitWidth: size
    implicitHeight: size

    function ease(x) { return x < 0.5 ? 4 * x * x * x : 1 - Math.pow(-2 * x + 2, 3) / 2 }
    function clamp01(x) { return Math.max(0, Math.min(1, x)) }
    readonly property real groupAngle: t < 0.5 ? 240 * ease(t / 0.5) : 240 + 120 * ease((t - 0.5) / 0.5)
    readonly property real sweep: t < 0.5 ? 105 - 100 * ease(clamp01(t / 0.4))
                                          : 5 + 100 * ease(clamp01((t - 0.5) / 0.4))

    NumberAnimation {
        id: cycle
        target: root
        property: "t"
        from: 0
        to: 1
        duration: root.period
        onFinished: {
            root.t = 0
            if (root.running)
                start()
        }
    }
    onRunningChanged: if (running && !cycle.running) cycle.start()
    Component.onCompleted: if (running) cycle.start()

    Shape {
        layer.enabled: true
        layer.samples: 4
        id: arcs
        anchors.fill: parent
        rotation: root.groupAngle
        readonly property real radius: root.size / 2 - root.size * 0.04 - root.strokeWidth / 2
        ShapePath {
            strokeColor: root.color; strokeWidth: root.strokeWidth; fillColor: "transparent"; capStyle: ShapePath.RoundCap
            PathAngleArc { centerX: root.size / 2; centerY: root.size / 2; radiusX: arcs.radius; radiusY: arcs.radius; startAngle: 210; sweepAngle: root.sweep }
        }
        ShapePath {
            strokeColor: root.color; strokeWidth: root.strokeWidth; fillColor: "transparent"; capStyle: ShapePath.RoundCap
            PathAngleArc { centerX: root.size / 2; centerY: root.size / 2; radiusX: arcs.radius; radiusY: arcs.radius; startAngle: 90; sweepAngle: root.sweep }
        }
        ShapePath {
            strokeColor: root.color; strokeWidth: root.strokeWidth; fillColor: "transparent"; capStyle: ShapePath.RoundCap
            PathAngleArc { centerX: root.size / 2; centerY: root.size / 2; radiusX: arcs.radius; radiusY: arcs.radius; startAngle: -30; sweepAngle: root.sweep }
        }
    }
}
