import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo
import "../widget"

// The side menu under the connect screen: the account, every screen's entry, and logout or
// switch account with the version at the bottom.
Rectangle {
    id: menu
    objectName: "menuPage"
    required property HomeController controller
    readonly property bool hasPassword: controller ? controller.passwordSet : false
    color: Theme.primary

    function close() { if (controller) controller.drawerOpen = false }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: Theme.spacingXLarge
        anchors.bottomMargin: Theme.spacingMedium
        spacing: 0

        AccountPanel {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: Theme.spacingLarge
            Layout.bottomMargin: Theme.spacingLarge
            username: menu.controller ? menu.controller.username : ""
            email: menu.controller ? menu.controller.email : ""
            level: menu.controller ? menu.controller.level : -1
            contentColor: Theme.onPrimary
            logoBackground: Theme.onPrimary
        }

        Flickable {
            id: entriesView
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: entries.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            // On a short window the entries scroll: say so.
            ScrollIndicator.vertical: ScrollIndicator { active: entriesView.contentHeight > entriesView.height }
            ColumnLayout {
                id: entries
                objectName: "menuEntries"
                width: parent.width
                spacing: 0
                AppMenuItem { iconName: "globe"; label: "線路列表"; link: "kivo:///nodes"; contentColor: Theme.onPrimary; onActivated: menu.close() }
                AppMenuItem { iconName: "cart"; label: "購買套餐"; link: "kivo:///plans"; contentColor: Theme.onPrimary; onActivated: menu.close() }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.leftMargin: 20
                    Layout.rightMargin: 20
                    Layout.topMargin: 6
                    Layout.bottomMargin: 6
                    implicitHeight: 1
                    color: Theme.onPrimary
                    opacity: 0.25
                }
                AppMenuItem { iconName: "account"; label: "帳戶信息"; link: "kivo:///personal"; contentColor: Theme.onPrimary; onActivated: menu.close() }
                AppMenuItem { iconName: "share"; label: "分享好友"; link: "kivo:///share"; contentColor: Theme.onPrimary; onActivated: menu.close() }
                AppMenuItem {
                    objectName: "officialSiteEntry"
                    visible: menu.controller !== null && menu.controller.officialUrl.length > 0
                    iconName: "language"
                    label: "官方網站"
                    link: menu.controller ? menu.controller.officialUrl : ""
                    contentColor: Theme.onPrimary
                    onActivated: menu.close()
                }
                AppMenuItem { iconName: "support"; label: "支援服務"; link: "kivo:///support"; contentColor: Theme.onPrimary; onActivated: menu.close() }
                AppMenuItem { iconName: "settings"; label: "應用設置"; link: "kivo:///settings"; contentColor: Theme.onPrimary; onActivated: menu.close() }
                AppMenuItem { iconName: "info"; label: "關於產品"; link: "kivo:///about"; contentColor: Theme.onPrimary; onActivated: menu.close() }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingSmall
            Layout.rightMargin: 20
            spacing: Theme.spacingSmall
            ToolButton {
                objectName: "logoutButton"
                contentItem: RowLayout {
                    spacing: Theme.spacingSmall
                    Icon { name: "logout"; size: 20; color: Theme.onPrimary }
                    AppLabel {
                        text: menu.hasPassword ? "登出" : "切換帳號"
                        font.pixelSize: Theme.fontBodyLarge
                        color: Theme.onPrimary
                    }
                }
                onClicked: {
                    if (!menu.controller)
                        return
                    if (menu.hasPassword)
                        menu.controller.logout()
                    else
                        menu.controller.switchAccount()
                }
            }
            Item { Layout.fillWidth: true }
            AppLabel {
                objectName: "menuVersion"
                text: "v" + (menu.controller ? menu.controller.version : "")
                font.pixelSize: Theme.fontLabel
                color: Theme.onPrimary
                opacity: 0.8
            }
        }
    }
}
