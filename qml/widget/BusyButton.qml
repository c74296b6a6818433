import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo

// A form's primary button: full width within the form's margins; while busy a spinner takes
// the place of its label.
AppButton {
    id: button
    property string label
    property bool busy: false
    Layout.fillWidth: true
    Layout.leftMargin: Theme.spacingLarge
    Layout.rightMargin: Theme.spacingLarge
    text: busy ? "" : label
    BusyIndicator {
        anchors.centerIn: parent
        width: 28
        height: 28
        running: button.busy
        visible: running
    }
}
