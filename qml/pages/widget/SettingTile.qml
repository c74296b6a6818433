import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo
import "../../widget"

// One row of the settings screens: title and optional subtitle and detail line at the left; at
// the right a switch, or a value and an arrow. A tap on the row or on its switch is one
// activation: the switch shows `switchedOn` and never toggles by itself.
ItemDelegate {
    id: tile
    property string title
    property string subtitle: ""
    property string detail: ""    // a third line in the primary colour
    property bool switchable: false
    property bool switchedOn: false
    property string value: ""
    property color valueColor: Theme.outline
    property bool arrow: false
    signal activated()


    width: parent ? parent.width : implicitWidth
    leftPadding: 20
    rightPadding: switchable ? 12 : 16
    topPadding: 10
    bottomPadding: 10
    onClicked: activated()

    contentItem: RowLayout {
        spacing: Theme.spacingMedium
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingXXSmall
            AppLabel {
                objectName: "tileTitle"
                Layout.fillWidth: true
                text: tile.title
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontTitleSmall
                color: tile.enabled ? Theme.onSurface : Theme.disabledContent
            }
            AppLabel {
                objectName: "tileSubtitle"
                Layout.fillWidth: true
                visible: tile.subtitle.length > 0
                text: tile.subtitle
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontLabel
                color: tile.enabled ? Theme.onSurfaceVariant : Theme.disabledContent
            }
            AppLabel {
                objectName: "tileDetail"
                Layout.fillWidth: true
                visible: tile.detail.length > 0
                text: tile.detail
                font.pixelSize: Theme.fontLabel
                color: tile.enabled ? Theme.primary : Theme.disabledContent
            }
        }
        AppLabel {
            objectName: "tileValue"
            visible: tile.value.length > 0
            text: tile.value
            font.pixelSize: Theme.fontBody
            color: tile.enabled ? tile.valueColor : Theme.disabledContent
        }
        Icon {
            visible: tile.arrow
            name: "chevron_right"
            size: 20
            color: tile.enabled ? Theme.onSurfaceVariant : Theme.disabledContent
        }
        Switch {
            objectName: "tileSwitch"
            visible: tile.switchable
            checkable: false
            checked: tile.switchedOn
            focusPolicy: Qt.NoFocus
            onClicked: tile.activated()
        }
    }
}
