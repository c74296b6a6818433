import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo
import "../widget"

// The product's name and version, the two legal documents and the manual update check.
AppListPage {
    id: page
    required property Version version
    property string appName
    property string appVersion
    title: "關於產品"

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingSmall
        AppLogo {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.spacingXXLarge
            size: 72
        }
        AppLabel {
            Layout.alignment: Qt.AlignHCenter
            text: page.appName
            font.pixelSize: Theme.fontTitleLarge
            font.weight: Font.Medium
            color: Theme.onSurface
        }
        AppLabel {
            objectName: "aboutVersion"
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: Theme.spacingXLarge
            text: "v" + page.appVersion
            font.pixelSize: Theme.fontBodySmall
            color: Theme.onSurfaceVariant
        }
    }
    AppMenuItem { objectName: "privacyEntry"; iconName: "info"; label: "隱私協議"; link: "kivo:///protocols/private" }
    AppMenuItem { objectName: "serviceEntry"; iconName: "info"; label: "用戶協議"; link: "kivo:///protocols/service" }
    AppMenuItem {
        objectName: "checkUpdateEntry"
        iconName: "refresh"
        label: "檢查更新"
        enabled: !page.version.checking
        clickAction: () => page.version.check(true)
        BusyIndicator {
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacingLarge
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            running: page.version.checking
            visible: running
        }
    }
}
