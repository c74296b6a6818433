import QtQuick
import QtQuick.Shapes
import Kivo

// Two 225° arcs turning in opposite directions: the outer at 360°·v, the inner (16 smaller) at
// 360° − 720°·v, v running 0→1 per period with an ease-out curve. Switched on again near the
// end of a turn it starts afresh, otherwise it continues where it stopped.
Item {
    id: root
    property bool running: false
    property real radius: 92
    property color color: Theme.primary
    property int period: 2000
    property var curve: function (x) { return 1 - (1 - x) * (1 - x) } // ease-out quadratic
    property real u: 0 // linear time within the turn
    readonly property real v: curve.call(root, u)
    readonly property alias animating: turn.running

    implicitWidth: radius * 2
    implicitHeight: radius * 2

    NumberAnimation {
        id: turn
        target: root
        property: "u"
        to: 1
        onFinished: {
            root.u = 0
            if (root.running)
                root.resume()
        }
    }
    function resume() {
        turn.stop()
        turn.from = u
        turn.duration = Math.max(1, period * (1 - u))
        turn.start()
    }
    onRunningChanged: {
        if (running) {
            if (v > 0.985)
                u = 0
            resume()
        } else {
            turn.stop()
        }
    }
    Component.onCompleted: if (running) resume()

    Shape {
        layer.enabled: true
        layer.samples: 4
        anchors.centerIn: parent
        width: root.radius * 2
        height: root.radius * 2
        ShapePath {
            strokeColor: root.color; strokeWidth: 4; fillColor: "transparent"; capStyle: ShapePath.RoundCap
            PathAngleArc { centerX: root.radius; centerY: root.radius; radiusX: root.radius - 2; radiusY: root.radius - 2; startAngle: 360 * root.v; sweepAngle: 225 }
        }
        ShapePath {
            strokeColor: root.color; strokeWidth: 4; fillColor: "transparent"; capStyle: ShapePath.RoundCap
            PathAngleArc { centerX: root.radius; centerY: root.radius; radiusX: root.radius - 18; radiusY: root.radius - 18; startAngle: 360 - 720 * root.v; sweepAngle: 225 }
        }
    }
}
