import QtQuick
import Kivo
import "../widget"
import "widget"

// Finds the account that paid an order and signs in to it.
FormPage {
    id: page
    objectName: "orderForgotAccountPage"
    required property RecoveryController controller
    property string orderNumber: ""

    title: "找回帳號"
    primaryLabel: "找回"
    primaryAction: function () { return page.controller.findAccount(page.orderNumber) }

    OrderNumberInput { onSaved: function (text) { page.orderNumber = text || "" } }
}
