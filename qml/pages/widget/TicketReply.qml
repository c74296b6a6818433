import QtQuick
import "../../widget"
import QtQuick.Layouts
import Kivo

// One message of a ticket's conversation: who wrote it ("我" or "客服") and when, over its text.
Rectangle {
    id: root
    property var reply: ({})
    readonly property bool mine: reply.mine === true

    radius: 10
    color: mine ? Theme.secondaryContainer : Theme.primaryContainer
    implicitHeight: column.implicitHeight + 24

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Theme.spacingMedium
        spacing: Theme.spacingSmall
        RowLayout {
            Layout.fillWidth: true
            AppLabel {
                objectName: "replyAuthor"
                text: root.reply.author || ""
                font.pixelSize: Theme.fontBody
                font.bold: true
                color: root.mine ? Theme.onSurface : Theme.onPrimaryContainer
            }
            Item { Layout.fillWidth: true }
            AppLabel {
                objectName: "replyTime"
                text: root.reply.createdAt || ""
                font.pixelSize: Theme.fontLabel
                color: root.mine ? Theme.onSurfaceVariant : Theme.onPrimaryContainer
            }
        }
        SelectableText {
            objectName: "replyContent"
            Layout.fillWidth: true
            text: root.reply.content || ""
            color: root.mine ? Theme.onSurface : Theme.onPrimaryContainer
        }
    }
}
