import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A tab whose label is plain text: tab names can come from the server (node groups), and the
// style's own label would render markup in them, fetching <img> sources or worse.
TabButton {
    id: control
    contentItem: AppLabel {
        text: control.text
        font: control.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: !control.enabled ? control.Material.hintTextColor
             : control.down || control.checked ? control.Material.accentColor : control.Material.foreground
    }
}
