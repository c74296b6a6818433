import QtQuick
import "../../widget"
import Kivo

// The heading of a group of settings rows.
AppLabel {
    property bool first: false
    width: parent ? parent.width : implicitWidth
    leftPadding: 20
    rightPadding: 20
    topPadding: first ? 8 : 20
    bottomPadding: Theme.spacingXSmall
    font.pixelSize: Theme.fontBody
    font.weight: Font.Medium
    color: Theme.primary
}
