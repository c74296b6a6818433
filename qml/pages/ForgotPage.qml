import QtQuick
import "../widget"

// The ways back into an account: by a paid order, or by the bound e-mail address.
AppListPage {
    objectName: "forgotPage"
    title: "帳號及密碼"

    AppMenuItem { objectName: "forgotAccountByOrder"; iconName: "person_outline"; label: "通過訂單找回帳號"; link: "kivo:///forgot/account_by_order" }
    AppMenuItem { objectName: "forgotPasswordByOrder"; iconName: "receipt"; label: "通過訂單重置密碼"; link: "kivo:///forgot/password_by_order" }
    AppMenuItem { objectName: "forgotPasswordByEmail"; iconName: "email"; label: "通過電郵重置密碼"; link: "kivo:///forgot/password_by_email" }
}
