import QtQuick
import QtQuick.Layouts
import Kivo
import "../../widget"

// One signed-in device: its platform icon, its name (from another computer: plain text, one
// line) and "此設備" or when it was last used; other devices can be deleted.
Rectangle {
    id: card
    property var device
    property DevicesController controller
    readonly property bool current: device !== undefined && device.current

    radius: 12
    color: current ? Theme.secondaryContainer : "transparent"
    border.width: current ? 2 : 1
    border.color: current ? Theme.primary : Theme.outlineVariant
    implicitHeight: row.implicitHeight + 32

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: Theme.spacingLarge
        spacing: Theme.spacingLarge
        Icon {
            objectName: "deviceIcon"
            name: card.device ? card.device.icon : "laptop"
            size: 32
            color: card.current ? Theme.primary : Theme.onSurfaceVariant
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingXSmall
            AppLabel {
                objectName: "deviceName"
                Layout.fillWidth: true
                text: card.device ? card.device.name : ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Theme.fontTitleSmall
                font.weight: Font.Medium
                color: Theme.onSurface
            }
            AppLabel {
                objectName: "deviceUsed"
                Layout.fillWidth: true
                text: card.device && card.controller ? card.controller.usedText(card.device) : ""
                font.pixelSize: Theme.fontBodySmall
                font.weight: card.current ? Font.Medium : Font.Normal
                color: card.current ? Theme.primary : Theme.onSurfaceVariant
            }
        }
        AppButton {
            objectName: "deleteButton"
            visible: !card.current
            compact: true
            text: "刪除"
            clickAction: function () { card.controller.confirmDelete(card.device) }
        }
    }
}
