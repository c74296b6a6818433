import QtQuick
import QtQuick.Controls
import Kivo

// A release's notes in the update alert: server text, shown as typed, scrolling when taller
// than about half the window.
Flickable {
    id: notes
    property string text
    implicitHeight: Math.min(label.implicitHeight, Math.max(120, (Window.height > 0 ? Window.height : 600) * 0.45))
    contentWidth: width
    contentHeight: label.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollIndicator.vertical: ScrollIndicator {}

    AppLabel {
        id: label
        objectName: "updateNotes"
        width: notes.width
        text: notes.text
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontBodyLarge
        lineHeight: 1.25
        color: Theme.onSurfaceVariant
    }
}
