import QtQuick
import Kivo

// Text from outside that the user can select and copy: shown as plain text, line breaks kept,
// wrapped to the width.
TextEdit {
    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    color: Theme.onSurface
    selectionColor: Theme.primary
    selectedTextColor: Theme.onPrimary
    font.pixelSize: Theme.fontBodyLarge
}
