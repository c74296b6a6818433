import QtQuick
import Kivo
import "../widget"
import "widget"

// Binds an e-mail address to the account, or replaces the bound one, with an e-mailed code.
VcodeFormPage {
    id: page
    objectName: "emailPage"
    required property EmailController controller
    property string email: ""
    property string code: ""
    readonly property bool bound: controller ? controller.bound : false

    title: bound ? "變更電郵" : "綁定電郵"
    primaryLabel: bound ? "變更" : "綁定"
    primaryAction: function () { return page.controller.confirm(page.email, page.code) }
    sendCodeAction: function () { return page.controller.sendCode(page.email) }

    TextInput {
        objectName: "emailInput"
        label: page.bound ? "新電郵" : "電郵"
        hint: page.bound ? "請輸入您的新電郵" : "請輸入您的電郵"
        maxLength: 64
        validator: function (text) { return AccountFields.validateEmail(text) }
        onSaved: function (text) { page.email = text || "" }
    }
    codeFields: CodeInput {
        onSaved: function (text) { page.code = text || "" }
    }
}
