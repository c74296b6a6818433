import QtQuick
import QtQuick.Controls

// A Label that shows its text as plain text, like AppText (it follows the control's font and palette).
Label {
    textFormat: Text.PlainText
}
