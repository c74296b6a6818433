import QtQuick
import Kivo
import "../widget"
import "widget"

// Sets a first password for a device account, or changes the current one.
FormPage {
    id: page
    objectName: "passwordPage"
    required property PasswordController controller
    readonly property bool passwordSet: controller ? controller.passwordSet : false
    property string oldPassword: ""
    property string newPassword: ""
    property string repeated: ""

    title: passwordSet ? "變更密碼" : "設置密碼"
    primaryLabel: passwordSet ? "變更" : "設置"
    linkLabel: "忘記帳號或密碼？"
    linkAction: function () { Router.push("/forgot") }
    primaryAction: function () { return page.controller.submit(page.oldPassword, page.newPassword, page.repeated) }

    // Only when a password is set: the form then has three fields.
    PasswordInput {
        objectName: "oldPasswordInput"
        present: page.passwordSet
        label: "密碼"
        hint: "請輸入您的舊密碼"
        onSaved: function (text) { page.oldPassword = text || "" }
    }
    PasswordInput {
        objectName: "newPasswordInput"
        label: page.passwordSet ? "新密碼" : "密碼"
        hint: page.passwordSet ? "請輸入您的新密碼（6～16位）" : "請輸入6～16位密碼"
        onSaved: function (text) { page.newPassword = text || "" }
    }
    PasswordInput {
        objectName: "repeatPasswordInput"
        label: "確認密碼"
        hint: page.passwordSet ? "請再次輸入您的新密碼" : "請再次輸入密碼"
        onSaved: function (text) { page.repeated = text || "" }
    }
}
