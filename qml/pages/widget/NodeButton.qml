import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Kivo
import "../../widget"

// The pill that shows the node in use and opens the node list.
AbstractButton {
    id: root
    property var node: null
    readonly property bool highSpeed: node ? (node.type === 2 || node.type === 3) : false
    implicitWidth: 260
    implicitHeight: 48
    hoverEnabled: true

    background: Rectangle {
        radius: height / 2
        color: Theme.primary
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.onPrimary
            opacity: root.pressed ? 0.16 : (root.hovered ? 0.08 : 0)
        }
    }

    leftPadding: Theme.spacingSmall
    rightPadding: 10
    contentItem: RowLayout { // qmllint disable deferred-property-id
        spacing: 10

        Item {
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            Rectangle {
                id: disc
                anchors.fill: parent
                radius: 16
                color: Theme.onPrimary
            }
            Icon {
                anchors.centerIn: parent
                size: 22
                name: "globe"
                color: Theme.primary
                visible: icon.status !== Image.Ready
            }
            CachedImage {
                id: icon
                anchors.fill: parent
                visible: false
                url: root.node && root.node.iconUri ? root.node.iconUri : ""
                fillMode: Image.PreserveAspectCrop
            }
            OpacityMask {
                anchors.fill: parent
                visible: icon.status === Image.Ready
                source: icon
                maskSource: disc
            }
        }
        AppLabel {
            objectName: "nodeName"
            Layout.fillWidth: true
            text: root.node ? root.node.name : ""
            elide: Text.ElideMiddle
            maximumLineCount: 1
            font.pixelSize: Theme.fontBodyLarge
            font.bold: true
            color: Theme.onPrimary
        }
        Image {
            visible: root.highSpeed
            source: Theme.dark ? "qrc:/assets/images/badge_speed_dark.png" : "qrc:/assets/images/badge_speed_light.png"
            sourceSize.height: 24
            Layout.preferredHeight: 12
            Layout.preferredWidth: 18
        }
        Icon {
            name: "chevron_right"
            color: Theme.onPrimary
            size: 22
        }
    }
}
