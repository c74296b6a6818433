import QtQuick
import Kivo
import "../widget"
import "widget"

// The first step of a reset by e-mail: proves the bound address with an e-mailed code.
VcodeFormPage {
    id: page
    objectName: "emailForgotPasswordPage"
    required property RecoveryController controller
    property string email: ""
    property string code: ""

    title: "通過電郵找回密碼"
    primaryLabel: "下一步"
    primaryAction: function () { return page.controller.confirmResetCode(page.email, page.code) }
    sendCodeAction: function () { return page.controller.sendResetCode(page.email) }

    TextInput {
        objectName: "emailInput"
        label: "電郵"
        hint: "請輸入您的電郵"
        maxLength: 64
        validator: function (text) { return AccountFields.validateEmail(text) }
        onSaved: function (text) { page.email = text || "" }
    }
    codeFields: CodeInput {
        onSaved: function (text) { page.code = text || "" }
    }
}
