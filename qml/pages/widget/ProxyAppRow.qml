import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo
import "../../widget"

// One application of the per-application list: icon, name and a box that is checked while the
// application goes through the proxy.
ItemDelegate {
    id: row
    property string name
    property string iconSource // an image address, or empty
    property bool proxied: true

    width: parent ? parent.width : implicitWidth
    leftPadding: 20
    rightPadding: Theme.spacingLarge

    contentItem: RowLayout { // qmllint disable deferred-property-id
        spacing: Theme.spacingLarge
        Item {
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            Image {
                id: picture
                anchors.fill: parent
                visible: status === Image.Ready
                source: row.iconSource
                sourceSize.width: 64
                sourceSize.height: 64
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                smooth: true
            }
            Icon {
                anchors.centerIn: parent
                visible: !picture.visible
                name: "apps"
                size: 28
                color: Theme.onSurfaceVariant
            }
        }
        AppLabel {
            objectName: "appName"
            Layout.fillWidth: true
            text: row.name
            elide: Text.ElideRight
            font.pixelSize: Theme.fontBodyLarge
            color: Theme.onSurface
        }
        Icon {
            objectName: "appBox"
            readonly property bool checked: row.proxied
            name: checked ? "check_box" : "check_box_outline_blank"
            size: 24
            color: checked ? Theme.primary : Theme.onSurfaceVariant
        }
    }
}
