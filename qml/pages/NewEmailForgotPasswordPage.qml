import QtQuick
import Kivo
import "../widget"
import "widget"

// The second step of a reset by e-mail: the new password for the address just proved.
FormPage {
    id: page
    objectName: "newEmailForgotPasswordPage"
    required property RecoveryController controller
    property string password: ""
    property string repeated: ""

    title: "重置密碼"
    primaryLabel: "重置"
    primaryAction: function () { return page.controller.resetByEmail(page.password, page.repeated) }

    PasswordInput {
        objectName: "newPasswordInput"
        label: "新密碼"
        hint: "請輸入您的新密碼（6～16位）"
        onSaved: function (text) { page.password = text || "" }
    }
    PasswordInput {
        objectName: "repeatPasswordInput"
        label: "確認密碼"
        hint: "請再次輸入您的新密碼"
        onSaved: function (text) { page.repeated = text || "" }
    }
}
