import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo
import "../../widget"

// One custom rule: the domain and, at the right, its strategy ("直連" in the text colour,
// "代理" in the primary colour). In selection mode a selected card is tinted and checked.
ItemDelegate {
    id: card
    property string domain
    property int strategy: 1
    property bool selecting: false
    property bool selected: false

    leftPadding: Theme.spacingLarge
    rightPadding: Theme.spacingLarge
    topPadding: 14
    bottomPadding: 14

    background: Rectangle {
        radius: 12
        color: card.selected ? Theme.secondaryContainer
             : card.pressed ? Theme.alpha(Theme.onSurface, 0.08)
             : card.hovered ? Theme.alpha(Theme.onSurface, 0.04) : "transparent"
        border.width: 1
        border.color: Theme.outlineVariant
    }

    contentItem: RowLayout {
        spacing: Theme.spacingMedium
        Item {
            visible: card.selecting
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            Icon {
                objectName: "selectedMark"
                anchors.centerIn: parent
                visible: card.selected
                name: "check_circle"
                size: 20
                color: Theme.primary
            }
        }
        AppLabel {
            objectName: "ruleDomain"
            Layout.fillWidth: true
            text: card.domain
            elide: Text.ElideRight
            font.pixelSize: Theme.fontBodyLarge
            color: Theme.onSurface
        }
        AppLabel {
            objectName: "ruleStrategy"
            text: card.strategy === 0 ? "直連" : "代理"
            font.pixelSize: Theme.fontBodyLarge
            font.bold: true
            color: card.strategy === 0 ? Theme.onSurface : Theme.primary
        }
    }
}
