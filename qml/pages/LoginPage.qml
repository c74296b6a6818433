import QtQuick
import Kivo
import "../widget"

// Sign in with a numeric account or e-mail address and the password.
FormPage {
    id: page
    objectName: "loginPage"
    required property LoginController controller
    property string account: ""
    property string password: ""

    title: "帳號登錄"
    primaryLabel: "登錄"
    linkLabel: Router.knowsRoute("/forgot") ? "忘記帳號或密碼？" : ""
    linkAction: function () { Router.push("/forgot") }
    primaryAction: function () { return page.controller.submit(page.account, page.password) }

    TextInput {
        id: accountInput
        objectName: "accountInput"
        label: "帳號"
        hint: "請輸入數字帳號或電郵"
        initialValue: page.controller ? page.controller.initialAccount : ""
        maxLength: 64
        validator: function (text) { return page.controller ? page.controller.validateAccount(text) : "" }
        onSaved: function (text) { page.account = text || "" }
    }
    TextInput {
        objectName: "passwordInput"
        label: "密碼"
        hint: "請輸入密碼"
        maxLength: 16
        password: true
        autoFocus: accountInput.initialValue.length > 0
        validator: function (text) { return page.controller ? page.controller.validatePassword(text) : "" }
        onSaved: function (text) { page.password = text || "" }
    }
}
