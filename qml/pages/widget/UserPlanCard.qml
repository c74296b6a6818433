import QtQuick
import QtQuick.Layouts
import Kivo
import "../../widget"

// One held plan: name and expiry, devices and the next data reset, the data used, and a button
// per upgrade offer. The plan in use is filled, the others outlined. Plan names come from the
// type table, the offer texts from the controller: all plain text.
Rectangle {
    id: root
    property var card: null
    signal upgradeRequested(var offer)

    readonly property bool inUse: card !== null && card.inUse
    readonly property bool expired: card !== null && card.expired
    readonly property var upgrades: card ? card.upgrades : []
    readonly property color textColor: inUse ? Theme.onPrimaryContainer : Theme.onSurface
    readonly property color mutedColor: inUse ? Theme.onPrimaryContainer : Theme.onSurfaceVariant

    radius: 12
    color: inUse ? Theme.primaryContainer : "transparent"
    border.width: inUse ? 0 : 1
    border.color: Theme.outlineVariant
    implicitHeight: column.implicitHeight + 2 * Theme.spacingLarge

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Theme.spacingLarge
        spacing: Theme.spacingMedium

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingMedium
            AppLabel {
                objectName: "planName"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                text: root.card ? root.card.name : ""
                elide: Text.ElideRight
                font.pixelSize: Theme.fontHeadlineSmall
                font.weight: Font.Medium
                color: root.textColor
            }
            ColumnLayout {
                spacing: 0
                opacity: root.expired ? 0.5 : 1
                AppLabel {
                    objectName: "expiredTag"
                    Layout.alignment: Qt.AlignRight
                    visible: root.expired
                    text: "已過期"
                    font.pixelSize: Theme.fontLabel
                    color: root.textColor
                }
                AppLabel {
                    objectName: "expires"
                    Layout.alignment: Qt.AlignRight
                    text: root.card ? root.card.expires : ""
                    font.pixelSize: root.expired ? Theme.fontLabel : Theme.fontTitleSmall
                    font.weight: root.expired ? Font.Normal : Font.Medium
                    color: root.textColor
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingMedium
            AppLabel {
                objectName: "devices"
                Layout.fillWidth: true
                text: root.card ? root.card.devices : ""
                font.pixelSize: Theme.fontBody
                color: root.mutedColor
            }
            AppLabel {
                objectName: "resets"
                visible: text !== ""
                text: root.card ? root.card.resets : ""
                font.pixelSize: Theme.fontBodySmall
                color: root.mutedColor
            }
        }

        Rectangle {
            id: track
            objectName: "usageBar"
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingXXSmall
            visible: root.card !== null && root.card.hasLimit
            implicitHeight: 6
            radius: 3
            color: Theme.alpha(root.textColor, 0.12)
            Rectangle {
                objectName: "usageFill"
                width: track.width * (root.card ? root.card.progress : 0)
                height: parent.height
                radius: parent.radius
                color: Theme.primary
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: root.card !== null && root.card.hasLimit
            spacing: Theme.spacingMedium
            AppLabel {
                objectName: "usedText"
                Layout.fillWidth: true
                text: root.card ? root.card.usedText : ""
                font.pixelSize: Theme.fontBodySmall
                color: root.mutedColor
            }
            AppLabel {
                objectName: "remainingText"
                text: root.card ? root.card.remainingText : ""
                font.pixelSize: Theme.fontBodySmall
                color: root.mutedColor
            }
        }

        Flow {
            objectName: "upgradeButtons"
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingXXSmall
            visible: root.upgrades.length > 0
            layoutDirection: Qt.RightToLeft
            spacing: Theme.spacingSmall
            Repeater {
                // Right to left: the first offer stays first when read from the left.
                model: root.upgrades.slice().reverse()
                AppButton {
                    id: button
                    required property var modelData
                    objectName: "upgradeButton_" + modelData.upgradeType
                    compact: true
                    implicitHeight: 36
                    font.pixelSize: Theme.fontBody
                    text: modelData.button
                    clickAction: function () { root.upgradeRequested(button.modelData) }
                }
            }
        }
    }
}
