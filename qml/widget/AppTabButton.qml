import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A tab whose label is plain text: tab names can come from the server (node groups), and the
// style's own label would render markup in them, fetching <img> sources or worse. Laid out as
// the style lays out its own label.
TabButton {
    id: control
    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        AppLabel {
            id: label
            width: Math.min(implicitWidth, parent.width)
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
            text: control.text
            font: control.font
            elide: Text.ElideRight
            color: !control.enabled ? control.Material.hintTextColor
                 : control.down || control.checked ? control.Material.accentColor : control.Material.foreground
        }
    }
}
