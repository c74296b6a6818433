import QtQuick
import QtQuick.Controls
import Kivo
import "../../widget"

// One site: icon and name; a tap prepares the VPN for it, then opens it.
AbstractButton {
    id: root
    objectName: "websiteTile"
    property var site: null
    property var navigator: null
    implicitWidth: 80
    implicitHeight: 70

    onClicked: {
        if (!navigator || !site)
            return
        const uri = site.uri
        navigator.jump(site).then(function (shouldOpen) {
            if (shouldOpen && Links.canOpenUrl(uri))
                openLater.start()
        })
    }
    Timer { id: openLater; interval: 200; onTriggered: Links.openUrl(root.site.uri) }

    contentItem: Column { // qmllint disable deferred-property-id
        spacing: Theme.spacingXSmall
        Item {
            width: 44
            height: 44
            anchors.horizontalCenter: parent.horizontalCenter
            Icon {
                anchors.centerIn: parent
                size: 40
                name: "language"
                color: Theme.onSurfaceVariant
                visible: image.status !== Image.Ready
            }
            CachedImage {
                id: image
                anchors.fill: parent
                url: root.site ? root.site.imageUri : ""
                fillMode: Image.Stretch
            }
        }
        AppLabel {
            width: root.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.site ? root.site.name : ""
            font.pixelSize: Theme.fontLabel
            color: Theme.onSurface
        }
    }
    background: Rectangle { radius: 8; color: root.down ? Theme.surfaceVariant : "transparent" }
}
