import QtQuick
import QtQuick.Layouts
import Kivo

// The account at a glance: logo, the account name (copied on a tap), the level badge and the
// e-mail address or "未綁定電郵".
RowLayout {
    id: panel
    property string username: ""
    property string email: ""
    property int level: -1
    property color contentColor: Theme.onSurface
    property color logoBackground: Theme.surfaceContainerHighest
    // The badge image by level; none for levels without a badge.
    readonly property string badgeName: level === 5 ? "lite" : level === 1 ? "pro" : level === 2 ? "premium" : ""
    readonly property string badgeSource: badgeName.length > 0
        ? "qrc:/assets/images/badge_" + badgeName + (Theme.dark ? "_dark.png" : "_light.png") : ""
    spacing: Theme.spacingMedium

    Rectangle {
        implicitWidth: 52
        implicitHeight: 52
        radius: 26
        color: panel.logoBackground
        AppLogo { anchors.centerIn: parent; size: 46 }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingXXSmall
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingSmall
            CopyableText {
                objectName: "accountName"
                // As wide as the name, narrower (with an ellipsis) when the row is short.
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                text: panel.username
                elide: Text.ElideRight
                font.pixelSize: Theme.fontTitle
                font.weight: Font.Medium
                color: panel.contentColor
            }
            Image {
                objectName: "levelBadge"
                visible: panel.badgeSource.length > 0
                source: panel.badgeSource
                sourceSize.height: 24
                Layout.preferredHeight: 12
                Layout.preferredWidth: implicitWidth > 0 ? implicitWidth * 12 / implicitHeight : 0
                fillMode: Image.PreserveAspectFit
            }
            Item { Layout.fillWidth: true }
        }
        AppLabel {
            objectName: "accountEmail"
            Layout.fillWidth: true
            text: panel.email.length > 0 ? panel.email : "未綁定電郵"
            elide: Text.ElideRight
            font.pixelSize: Theme.fontLabel
            color: panel.contentColor
            opacity: 0.6
        }
    }
}
