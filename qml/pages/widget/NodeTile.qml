import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Kivo
import "../../widget"

// One node of the list: icon, name with its badges, features and latency. 97 px a row: 45 px of
// content, 18 px inside the card above and below, 8 px between cards.
Item {
    id: root
    property var node: null
    property bool selected: false
    signal tapped(var node)

    readonly property int type: node ? node.type : 0
    implicitHeight: 97
    implicitWidth: 360

    Rectangle {
        id: card
        objectName: "tileCard"
        anchors.fill: parent
        anchors.bottomMargin: Theme.spacingSmall
        radius: 12
        color: tap.pressed ? Qt.darker(Theme.surface, Theme.dark ? 0.8 : 1.05) : Theme.surface
        border.width: root.selected ? 2 : 1
        border.color: root.selected ? Theme.outline : Theme.outlineVariant

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 18
            anchors.rightMargin: 18
            anchors.topMargin: 18
            anchors.bottomMargin: 18
            spacing: 18

            Item {
                Layout.preferredWidth: 45
                Layout.preferredHeight: 45
                RectangularGlow {
                    anchors.fill: iconBox
                    glowRadius: 3
                    spread: 0.1
                    cornerRadius: 10 + glowRadius
                    color: Theme.alpha(Theme.outline, Theme.dark ? 0.35 : 0.22)
                }
                Rectangle {
                    id: iconBox
                    anchors.fill: parent
                    radius: 10
                    color: Theme.background
                }
                Icon {
                    anchors.centerIn: parent
                    size: 30
                    name: "globe"
                    color: Theme.onSurface
                    opacity: 0.5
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
                    maskSource: iconBox
                }
            }

            // Long names and features shrink to the card rather than widening it.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.preferredWidth: 0
                Layout.preferredHeight: 45
                spacing: Theme.spacingXXSmall
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacingXSmall
                    AppLabel {
                        id: nameLabel
                        objectName: "tileName"
                        // Its natural width at most (measured apart: an elided label reports its
                        // shortened width); the badges follow it, the rest stays empty.
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        Layout.preferredWidth: Math.ceil(nameMetrics.advanceWidth) + 1
                        Layout.maximumWidth: Layout.preferredWidth
                        TextMetrics { id: nameMetrics; font: nameLabel.font; text: nameLabel.text }
                        text: root.node ? root.node.name : ""
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        font.pixelSize: Theme.fontBodyLarge
                        font.bold: true
                        color: Theme.onSurface
                    }
                    Image {
                        objectName: "badgeNew"
                        visible: root.node !== null && root.node.isNew === 1
                        source: "qrc:/assets/images/badge_new.png"
                        Layout.preferredHeight: 12; Layout.preferredWidth: 21
                    }
                    Image {
                        objectName: "badgeSpeed"
                        visible: root.type === 2 || root.type === 3
                        source: Theme.dark ? "qrc:/assets/images/badge_speed_dark.png" : "qrc:/assets/images/badge_speed_light.png"
                        Layout.preferredHeight: 12; Layout.preferredWidth: 18
                    }
                    Image {
                        objectName: "badgePro"
                        visible: root.type === 1 || root.type === 2
                        source: Theme.dark ? "qrc:/assets/images/badge_pro_dark.png" : "qrc:/assets/images/badge_pro_light.png"
                        Layout.preferredHeight: 12; Layout.preferredWidth: 21
                    }
                    Image {
                        objectName: "badgePremium"
                        visible: root.type === 3
                        source: Theme.dark ? "qrc:/assets/images/badge_premium_dark.png" : "qrc:/assets/images/badge_premium_light.png"
                        Layout.preferredHeight: 12; Layout.preferredWidth: 42
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacingSmall
                    ScrollText {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        Layout.preferredWidth: 0
                        text: root.node ? root.node.features : ""
                        font.pixelSize: Theme.fontLabel
                        opacity: 0.5
                    }
                    PingText {
                        address: root.node ? root.node.address : ""
                        port: root.node ? root.node.port : 0
                    }
                }
            }
        }
    }
    MouseArea {
        id: tap
        anchors.fill: card
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped(root.node)
    }
}
