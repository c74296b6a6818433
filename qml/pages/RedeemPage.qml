import QtQuick
import QtQuick.Controls
import Kivo
import "../widget"
import "widget"

// Exchanges a redeem code for a reward; the success dialog says where to see it.
FormPage {
    id: page
    objectName: "redeemPage"
    property var controller: Registry.get("RedeemController")
    property string code: ""

    title: "兌換碼"
    primaryLabel: "兌換"
    primaryAction: function () { return page.controller.submit(page.code) }

    TextInput {
        id: codeInput
        objectName: "codeInput"
        label: "兌換碼"
        maxLength: page.controller ? page.controller.maxLength() : 16
        validator: function (text) { return page.controller ? page.controller.validateCode(text) : "" }
        onSaved: function (text) { page.code = text || "" }
    }
    note: Component {
        FormNote {
            sections: [
                { heading: "兌換說明", lines: ["1.兌換碼為一串字母與數字的組合", "2.輸入正確的兌換碼後即可領取獎勵",
                                            "3.兌換成功後，可在“帳戶信息”中查看"] },
                { heading: "使用說明", lines: ["同一個兌換碼僅限兌換一次，不可重複兌換使用"] },
            ]
        }
    }

    Connections {
        target: page.controller
        // A used-up code is of no more use in the field.
        function onRedeemed() { codeInput.text = "" }
    }
}
