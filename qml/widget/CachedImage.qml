import QtQuick
import Kivo

// A remote image, fetched through the local API relay when it gives an address, kept in the
// disk cache. An empty box of the requested size until the address is known.
Item {
    id: root
    property string url
    property int fillMode: Image.PreserveAspectFit
    property int fadeInDuration: 500
    property int fadeOutDuration: 0
    property Component placeholder: null
    property Component errorView: null
    property string source: ""
    readonly property int status: image.status

    function resolve() {
        const asked = url
        source = ""
        if (asked.length === 0)
            return
        ImageUrls.wrap(asked).then(function (local) {
            if (root && root.url === asked)
                root.source = local
        })
    }
    onUrlChanged: resolve()
    Component.onCompleted: resolve()

    Image {
        id: image
        anchors.fill: parent
        source: root.source
        fillMode: root.fillMode
        sourceSize.width: root.width
        sourceSize.height: root.height
        asynchronous: true
        cache: true
        opacity: status === Image.Ready ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: image.status === Image.Ready ? root.fadeInDuration : root.fadeOutDuration }
        }
    }
    Loader {
        anchors.fill: parent
        active: root.placeholder !== null && image.status !== Image.Ready && image.status !== Image.Error
        sourceComponent: root.placeholder
    }
    Loader {
        anchors.fill: parent
        active: root.errorView !== null && image.status === Image.Error
        sourceComponent: root.errorView
    }
}
