import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kivo

// The program's button: filled in the primary colours (no elevation) or outlined; 48 high and
// as wide as allowed unless compact or given a fixed width; disabled while it has no action.
Button {
    id: button
    property bool outlined: false
    property bool compact: false
    property real fixedWidth: 0
    property var clickAction: null

    enabled: typeof clickAction === "function"
    onClicked: clickAction.call(button)

    readonly property bool fills: !compact && fixedWidth <= 0
    implicitHeight: 48
    implicitWidth: fixedWidth > 0 ? fixedWidth
                 : compact ? Math.max(88, contentItem.implicitWidth + 48)
                 : (parent ? parent.width : contentItem.implicitWidth + 48)
    Layout.fillWidth: fills
    topInset: 0
    bottomInset: 0
    leftPadding: Theme.spacingXLarge
    rightPadding: Theme.spacingXLarge
    font.pixelSize: Theme.fontBodyLarge
    font.weight: Font.Medium
    font.capitalization: Font.MixedCase
    Material.elevation: 0

    readonly property color labelColor: !enabled ? Theme.disabledContent
                                       : outlined ? Theme.primary : Theme.onPrimary

    contentItem: AppLabel {
        text: button.text
        font: button.font
        color: button.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: height / 2
        color: {
            if (button.outlined)
                return button.pressed ? Theme.alpha(Theme.primary, 0.12)
                     : button.hovered ? Theme.alpha(Theme.primary, 0.06) : "transparent"
            if (!button.enabled)
                return Theme.disabledContainer
            return button.pressed ? Qt.darker(Theme.primary, 1.15) : button.hovered ? Qt.lighter(Theme.primary, 1.08) : Theme.primary
        }
        border.width: button.outlined ? 1 : 0
        border.color: button.enabled ? Theme.outline : Theme.disabledContainer
    }
}
