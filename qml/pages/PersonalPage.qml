import QtQuick
import QtQuick.Layouts
import Kivo
import "../widget"

// The user's own data: the account panel and the account screens' entries. Loads the account's
// information again on every visit.
AppLoaderPage {
    id: page
    objectName: "personalPage"
    required property PersonalController controller
    title: "帳戶信息"
    load: function (force) { return page.controller ? page.controller.load(force) : null }

    // qmllint disable unqualified
    delegate: Component {
        WidthLimit {
            maxWidth: 450
            implicitHeight: column.implicitHeight
            ColumnLayout {
                id: column
                width: parent.width
                spacing: 0
                AccountPanel {
                    objectName: "accountPanel"
                    Layout.fillWidth: true
                    Layout.margins: Theme.spacingXLarge
                    username: page.controller ? page.controller.username : ""
                    email: page.controller ? page.controller.email : ""
                    level: page.controller ? page.controller.level : -1
                }
                AppMenuItem { objectName: "plansEntry"; iconName: "diamond"; label: "套餐"; link: "kivo:///personal/plans" }
                AppMenuItem { objectName: "ordersEntry"; iconName: "receipt"; label: "訂單"; link: "kivo:///personal/orders" }
                AppMenuItem { objectName: "devicesEntry"; iconName: "devices"; label: "設備"; link: "kivo:///personal/devices" }
                Item { implicitHeight: Theme.spacingXLarge }
                AppMenuItem { objectName: "couponsEntry"; iconName: "ticket"; label: "優惠券"; link: "kivo:///personal/coupons" }
                AppMenuItem { objectName: "redeemEntry"; iconName: "gift"; label: "兌換碼"; link: "kivo:///personal/redeem" }
                Item { implicitHeight: Theme.spacingXLarge }
                AppMenuItem {
                    objectName: "emailEntry"
                    iconName: "email"
                    label: page.controller && page.controller.email.length > 0 ? "變更電郵" : "綁定電郵"
                    link: "kivo:///personal/email"
                }
                AppMenuItem {
                    objectName: "passwordEntry"
                    iconName: "password"
                    label: page.controller && page.controller.passwordSet ? "變更密碼" : "設置密碼"
                    link: "kivo:///personal/password"
                }
                AppMenuItem { objectName: "inviterCodeEntry"; iconName: "group"; label: "填寫邀請碼"; link: "kivo:///personal/inviter_code" }
                Item { implicitHeight: Theme.spacingXLarge }
            }
        }
    }
    // qmllint enable unqualified
}
