import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo
import "../widget"
import "widget"

// One ticket with its conversation; the title bar offers a reply and, while the ticket is
// open, closing it.
AppLoaderPage {
    id: page
    objectName: "ticketDetailPage"
    title: "問題詳情"
    required property var controller
    readonly property var ticket: controller ? controller.ticket : ({})
    load: function (force) { return page.controller ? page.controller.load() : null }

    IconButton {
        objectName: "replyButton"
        iconName: "chat"
        onClicked: Router.push("/support/tickets/detail/response", { id: page.controller.id })
    }
    IconButton {
        objectName: "closeButton"
        iconName: "chat_off"
        visible: page.controller !== null && page.controller.closable
        onClicked: page.controller.askClose()
    }

    // One list, so that only the replies in view are built however long the conversation is;
    // it takes the page's height and scrolls by itself.
    // qmllint disable unqualified
    delegate: Component {
        ListView {
            id: conversation
            objectName: "conversation"
            readonly property real columnWidth: Math.min(width, 450) - 32
            implicitHeight: page.loaderView.minHeight
            clip: true
            spacing: Theme.spacingMedium
            model: page.ticket.responses || []
            header: Item {
                width: conversation.width
                implicitHeight: head.implicitHeight + 32
                ColumnLayout {
                    id: head
                    x: (parent.width - width) / 2
                    y: 16
                    width: conversation.columnWidth
                    spacing: 0

                    RowLayout {
                        Layout.fillWidth: true
                        Rectangle {
                            objectName: "stateBadge"
                            implicitWidth: 54
                            implicitHeight: 24
                            radius: 10
                            // Unknown states have no label and the closed look.
                            color: page.controller && page.controller.closable ? Theme.primary : Theme.outline
                            AppLabel {
                                anchors.centerIn: parent
                                text: page.ticket.stateLabel || ""
                                font.pixelSize: Theme.fontLabel
                                color: Theme.onPrimary
                            }
                        }
                        Item { Layout.fillWidth: true }
                        AppLabel {
                            objectName: "ticketTime"
                            text: page.ticket.createdAt || ""
                            font.pixelSize: Theme.fontBodySmall
                            color: Theme.onSurfaceVariant
                        }
                    }
                    SelectableText {
                        objectName: "ticketTitle"
                        Layout.fillWidth: true
                        Layout.topMargin: Theme.spacingMedium
                        text: page.ticket.title || ""
                        font.pixelSize: Theme.fontTitleSmall
                        font.bold: true
                    }
                    SelectableText {
                        objectName: "ticketContent"
                        Layout.fillWidth: true
                        Layout.topMargin: Theme.spacingSmall
                        text: page.ticket.content || ""
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.topMargin: Theme.spacingLarge
                        implicitHeight: 1
                        color: Theme.outlineVariant
                    }
                }
            }
            delegate: TicketReply {
                required property var modelData
                x: (conversation.width - width) / 2
                width: conversation.columnWidth
                reply: modelData
            }
            footer: Item { height: 16 }
            ScrollIndicator.vertical: ScrollIndicator {}
        }
    }
    // qmllint enable unqualified
}
