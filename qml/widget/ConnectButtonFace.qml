import QtQuick
import Qt5Compat.GraphicalEffects
import Kivo

// The round connect button's face, 184 across: on-primary disc with a 5-pixel border (primary
// while connected), a breathing glow, and the busy ring fading in while connecting or stopping.
Item {
    id: face
    property bool connected: false
    property bool busy: false
    property real glow // blur and spread, 4..8
    implicitWidth: 184
    implicitHeight: 184

    SequentialAnimation on glow {
        loops: Animation.Infinite
        running: face.visible
        NumberAnimation { from: 4; to: 8; duration: 1000; easing.type: Easing.InOutQuad }
        NumberAnimation { to: 4; duration: 1000; easing.type: Easing.InOutQuad }
        PauseAnimation { duration: 4000 }
    }

    RectangularGlow {
        anchors.centerIn: disc
        width: disc.width + face.glow
        height: disc.height + face.glow
        glowRadius: face.glow
        spread: 0.2
        cornerRadius: width / 2 + glowRadius
        color: Theme.alpha(Theme.primary, 0.5)
    }
    Rectangle {
        id: disc
        anchors.centerIn: parent
        width: 184
        height: 184
        radius: width / 2
        color: Theme.onPrimary
        border.width: 5
        border.color: face.connected ? Theme.primary : Theme.onPrimary
        Behavior on border.color { ColorAnimation { duration: 300 } }
    }
    DualCircularProgressIndicator {
        objectName: "busyRing"
        anchors.centerIn: parent
        radius: 92
        running: face.busy
        opacity: face.busy ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 500 } }
    }
}
