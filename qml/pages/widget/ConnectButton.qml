import QtQuick
import Kivo
import "../../widget"

// The round connect button: face with glow and busy ring, the state label, and the high-speed
// note while connected through a high-speed node.
Item {
    id: root
    property int state: 0
    property bool highSpeed: false
    property bool enabled: true
    signal tapped()

    readonly property var labels: ["點擊連線", "正在連線", "已連線", "正在斷開"]
    implicitWidth: 200
    implicitHeight: 200

    ConnectButtonFace {
        anchors.centerIn: parent
        connected: root.state === 2
        busy: root.state === 1 || root.state === 3
    }

    Column {
        anchors.centerIn: parent
        spacing: Theme.spacingXSmall
        Item { width: 1; height: 14 } // the empty small line
        AppLabel {
            objectName: "stateLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.labels[Math.max(0, Math.min(3, root.state))]
            color: Theme.primary
            font.pixelSize: Theme.fontHeadlineSmall
            font.weight: Font.DemiBold
        }
        AppLabel {
            objectName: "highSpeedLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "正在消耗高速流量"
            opacity: root.state === 2 && root.highSpeed ? 0.7 : 0
            color: Theme.primary
            font.pixelSize: Theme.fontLabel
            Behavior on opacity { NumberAnimation { duration: 300 } }
        }
    }

    // Circular tap area with a ripple-like feedback.
    Rectangle {
        id: feedback
        anchors.centerIn: parent
        width: 184
        height: 184
        radius: 92
        color: Theme.primary
        opacity: tap.pressed ? 0.12 : (tap.containsMouse && root.enabled ? 0.05 : 0)
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
    MouseArea {
        id: tap
        objectName: "connectTap"
        anchors.centerIn: parent
        width: 184
        height: 184
        hoverEnabled: true
        enabled: root.enabled
        cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        // Only the disc reacts, not the square's corners.
        onPressed: function (mouse) {
            const dx = mouse.x - width / 2, dy = mouse.y - height / 2
            mouse.accepted = dx * dx + dy * dy <= 92 * 92
        }
        onClicked: root.tapped()
    }
}
