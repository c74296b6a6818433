import QtQuick
import Kivo

// One line of text that, when too long, scrolls to its end and back: 2 s pause, 5 s across,
// 2 s pause, 5 s back, for as long as it exists. Ignores the pointer.
Item {
    id: root
    property string text
    property alias font: label.font
    property alias color: label.color
    readonly property real overflow: Math.max(0, label.implicitWidth - width)
    readonly property alias scrolling: scroll.running
    implicitHeight: label.implicitHeight
    implicitWidth: label.implicitWidth
    clip: true

    Flickable {
        id: strip
        anchors.fill: parent
        interactive: false
        contentWidth: label.implicitWidth
        contentHeight: height
        AppLabel {
            id: label
            text: root.text
            color: Theme.onSurface
        }
    }

    SequentialAnimation {
        id: scroll
        loops: Animation.Infinite
        PauseAnimation { duration: 2000 }
        NumberAnimation { target: strip; property: "contentX"; from: 0; to: root.overflow; duration: 5000 }
        PauseAnimation { duration: 2000 }
        NumberAnimation { target: strip; property: "contentX"; from: root.overflow; to: 0; duration: 5000 }
    }

    function restart() {
        scroll.stop()
        strip.contentX = 0
        if (overflow > 0)
            scroll.start()
    }
    onOverflowChanged: firstFrame.restart()
    // After the first frame, once the width is known.
    Timer { id: firstFrame; interval: 0; running: true; onTriggered: root.restart() }
}
