import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kivo

// The window's floating notices: one at a time above the bottom edge, the newest replacing the
// shown one at once. Fixed 400 wide in a window wider than 450, else the window width less margins.
Item {
    id: layer
    property int margin: 16
    readonly property real noticeWidth: width > 450 ? 400 : width - 2 * margin
    readonly property alias notice: notice
    readonly property alias text: noticeText.text
    readonly property alias remainingTimer: hideTimer

    function present(text, actionLabel, actionRoute, durationMs) {
        hideTimer.stop()
        leave.stop()
        noticeText.text = text
        action.text = actionLabel
        action.route = actionRoute
        notice.visible = true
        enter.restart()
        hideTimer.interval = durationMs
        hideTimer.start()
    }
    function hide() {
        hideTimer.stop()
        leave.restart()
    }

    Connections {
        target: Messenger
        function onNoticeRequested(text, actionLabel, actionRoute, durationMs) {
            layer.present(text, actionLabel, actionRoute, durationMs)
        }
    }
    Component.onCompleted: Messenger.attachLayer()
    Component.onDestruction: Messenger.detachLayer()

    Timer {
        id: hideTimer
        onTriggered: layer.hide()
    }

    Rectangle {
        id: notice
        objectName: "notice"
        // Above dialogs: notices often report what a dialog just did.
        parent: (layer.Overlay.overlay as Item) || layer
        z: 10000
        visible: false
        width: layer.noticeWidth
        height: row.implicitHeight + 16
        x: (layer.width - width) / 2
        y: layer.height - height - 24 + slide
        property real slide: 0
        radius: 8
        color: Theme.onSurface

        SequentialAnimation {
            id: enter
            ParallelAnimation {
                NumberAnimation { target: notice; property: "opacity"; from: 0; to: 1; duration: 150 }
                NumberAnimation { target: notice; property: "slide"; from: 12; to: 0; duration: 180; easing.type: Easing.OutCubic }
            }
        }
        SequentialAnimation {
            id: leave
            NumberAnimation { target: notice; property: "opacity"; to: 0; duration: 200 }
            PropertyAction { target: notice; property: "visible"; value: false }
        }

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: Theme.spacingLarge
            anchors.rightMargin: action.visible ? 4 : 16
            spacing: Theme.spacingSmall
            AppLabel {
                id: noticeText
                objectName: "noticeText"
                Layout.fillWidth: true
                Layout.topMargin: 6
                Layout.bottomMargin: 6
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontBody
                color: Theme.background
            }
            Button {
                id: action
                objectName: "noticeAction"
                property string route
                visible: text.length > 0
                flat: true
                font.pixelSize: Theme.fontBody
                font.weight: Font.Medium
                Material.foreground: Theme.primaryContainer
                onClicked: {
                    layer.hide()
                    Messenger.runAction(route)
                }
            }
        }
    }
}
