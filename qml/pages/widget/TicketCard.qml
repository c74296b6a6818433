import QtQuick
import QtQuick.Layouts
import Kivo
import "../../widget"

// One ticket of the list: its title on one line (faded out at the end when too long), its
// creation time, and at the right its state and a chevron. The texts come from the back end.
Item {
    id: root
    property var ticket: ({})
    signal tapped()

    implicitWidth: 360
    implicitHeight: 82 // 74 of card, 8 to the next

    Rectangle {
        id: card
        objectName: "ticketCard"
        anchors.fill: parent
        anchors.bottomMargin: Theme.spacingSmall
        radius: 10
        color: tap.pressed ? Qt.darker(Theme.surface, Theme.dark ? 0.8 : 1.05) : Theme.surface
        border.width: 1
        border.color: Theme.outlineVariant

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.spacingLarge
            anchors.rightMargin: 10
            spacing: Theme.spacingSmall

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                Item {
                    id: titleBox
                    Layout.fillWidth: true
                    implicitHeight: title.implicitHeight
                    clip: true
                    AppLabel {
                        id: title
                        objectName: "ticketTitle"
                        text: root.ticket.title || ""
                        wrapMode: Text.NoWrap
                        maximumLineCount: 1
                        font.pixelSize: Theme.fontTitleSmall
                        font.bold: true
                        color: Theme.onSurface
                    }
                    Rectangle {
                        objectName: "titleFade"
                        anchors.right: parent.right
                        width: Math.min(40, parent.width)
                        height: parent.height
                        visible: title.implicitWidth > titleBox.width
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: Theme.alpha(card.color, 0) }
                            GradientStop { position: 1; color: card.color }
                        }
                    }
                }
                AppLabel {
                    objectName: "ticketTime"
                    Layout.fillWidth: true
                    text: root.ticket.createdAt || ""
                    elide: Text.ElideRight
                    font.pixelSize: Theme.fontBodySmall
                    color: Theme.onSurfaceVariant
                }
            }
            AppLabel {
                objectName: "ticketState"
                text: root.ticket.stateLabel || ""
                font.pixelSize: Theme.fontBody
                color: root.ticket.state === 0 ? Theme.primary : Theme.onSurfaceVariant
            }
            Icon {
                name: "chevron_right"
                size: 20
                color: Theme.onSurfaceVariant
            }
        }

        MouseArea {
            id: tap
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.tapped()
        }
    }
}
