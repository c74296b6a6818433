import QtQuick
import Kivo
import "../../widget"

// The six-digit code field of the e-mail forms.
TextInput {
    objectName: "codeInput"
    label: "驗證碼"
    hint: "請輸入電郵收到的驗證碼"
    maxLength: 6
    validator: function (text) { return AccountFields.validateCode(text) }
}
