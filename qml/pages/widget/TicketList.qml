import QtQuick
import QtQuick.Controls
import Kivo
import "../../widget"

// One tab of the ticket list: its tickets as cards within the width limit, or, when there are
// none, the empty picture with the way to a new ticket.
Item {
    id: root
    property var tickets: []
    signal open(var ticket)
    signal create()

    ListView {
        id: list
        objectName: "ticketList"
        anchors.fill: parent
        visible: root.tickets.length > 0
        clip: true
        topMargin: Theme.spacingMedium
        bottomMargin: 88 // the last card clears the floating button
        model: root.tickets
        // qmllint disable unqualified
        delegate: TicketCard {
            required property var modelData
            width: Math.min(list.width - 32, 450)
            x: (list.width - width) / 2
            ticket: modelData
            onTapped: root.open(modelData)
        }
        // qmllint enable unqualified
        ScrollIndicator.vertical: ScrollIndicator {}
    }

    EmptyView {
        objectName: "ticketsEmpty"
        anchors.fill: parent
        visible: root.tickets.length === 0
        caption: Row {
            AppLabel {
                text: "暫無數據，"
                font.pixelSize: Theme.fontBodyLarge
                color: Theme.onSurfaceVariant
            }
            AppLabel {
                objectName: "createLink"
                text: "提交反饋"
                font.pixelSize: Theme.fontBodyLarge
                font.underline: true
                color: Theme.primary
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.create() // qmllint disable unqualified
                }
            }
        }
    }
}
