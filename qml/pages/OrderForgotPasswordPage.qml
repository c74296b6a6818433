import QtQuick
import Kivo
import "../widget"
import "widget"

// Resets the password of the account that paid an order and signs in to it.
FormPage {
    id: page
    objectName: "orderForgotPasswordPage"
    required property RecoveryController controller
    property string orderNumber: ""
    property string password: ""
    property string repeated: ""

    title: "重置密碼"
    primaryLabel: "重置"
    primaryAction: function () { return page.controller.resetByOrder(page.orderNumber, page.password, page.repeated) }

    OrderNumberInput { onSaved: function (text) { page.orderNumber = text || "" } }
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
