import QtQuick
import Kivo
import "../../widget"

// The order-number field of the recovery forms.
TextInput {
    objectName: "orderInput"
    label: "訂單號碼"
    maxLength: 64
    validator: function (text) { return AccountFields.validateOrderNumber(text) }
}
