import QtQuick
import QtQuick.Controls
import Kivo
import "../widget"
import "widget"

// Binds the code of the user who invited this one. It can be bound once: a bound code is shown
// read-only. Opened right after a new device account, it can be skipped.
FormPage {
    id: page
    objectName: "inviterCodePage"
    property var controller: Registry.get("InviterCodeController")
    readonly property string bound: controller ? controller.inviterCode : ""
    property string code: ""

    title: "綁定邀請碼"
    primaryLabel: "綁定"
    formEnabled: bound.length === 0
    secondaryLabel: controller && controller.fromWelcome ? "跳過" : ""
    secondaryAction: function () { page.controller.skip() }
    primaryAction: function () { return page.controller.submit(page.code) }

    TextInput {
        id: codeInput
        objectName: "codeInput"
        label: "邀請碼"
        initialValue: page.bound
        maxLength: page.controller ? page.controller.maxLength() : 16
        validator: function (text) { return page.controller ? page.controller.validateCode(text) : "" }
        onSaved: function (text) { page.code = text || "" }
    }
    // The field shows the code as bound (in upper case), not as typed.
    onBoundChanged: codeInput.text = bound

    note: Component {
        FormNote {
            sections: [
                { heading: "使用說明", lines: ["1.邀請碼為一串字母與數字的組合",
                                            "2.綁定正確的邀請碼後再付費，邀請人和被邀請人才可獲得獎勵",
                                            "3.付費成功後，可在“帳戶信息”-“套餐”中查看獎勵", "4.邀請碼綁定後不可修改"] },
            ]
        }
    }
}
