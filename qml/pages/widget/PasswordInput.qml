import QtQuick
import Kivo
import "../../widget"

// A hidden password field of the account forms, with its eye toggle.
TextInput {
    maxLength: 16
    password: true
    validator: function (text) { return AccountFields.validatePassword(text) }
}
