import QtQuick
import Kivo

// The busy animation: three dots rising and falling one after another, like a wave.
Item {
    id: root
    property color color: Theme.primary
    property real dotSize: 12
    property bool running: visible
    implicitWidth: dotSize * 3 + dotSize * 1.2 * 2
    implicitHeight: dotSize * 3

    Row {
        anchors.centerIn: parent
        spacing: root.dotSize * 1.2
        // qmllint disable unqualified
        Repeater {
            model: 3
            Rectangle {
                id: dot
                required property int index
                width: root.dotSize
                height: root.dotSize
                radius: width / 2
                color: root.color
                property real lift
                transform: Translate { y: -dot.lift }
                opacity: 0.45 + 0.55 * dot.lift / root.dotSize
                SequentialAnimation on lift {
                    running: root.running
                    loops: Animation.Infinite
                    PauseAnimation { duration: dot.index * 140 }
                    NumberAnimation { to: root.dotSize; duration: 300; easing.type: Easing.OutQuad }
                    NumberAnimation { to: 0; duration: 300; easing.type: Easing.InQuad }
                    PauseAnimation { duration: (2 - dot.index) * 140 + 200 }
                }
            }
        }
        // qmllint enable unqualified
    }
}
