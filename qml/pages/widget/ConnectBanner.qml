import QtQuick
import Qt5Compat.GraphicalEffects
import Kivo
import "../../widget"

// One banner: the image with rounded corners, fading in; a tap opens its link when it has one.
Item {
    id: root
    property var pageData: ({})
    readonly property string uri: pageData && pageData.uri ? pageData.uri : ""

    Rectangle {
        id: mask
        anchors.fill: parent
        radius: 12
        visible: false
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.surfaceVariant
        visible: image.status !== Image.Ready
    }
    CachedImage {
        id: image
        anchors.fill: parent
        visible: false
        url: root.pageData && root.pageData.imageUri ? root.pageData.imageUri : ""
        fillMode: Image.Stretch
    }
    OpacityMask {
        anchors.fill: parent
        source: image
        maskSource: mask
        opacity: image.status === Image.Ready ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 500 } }
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.uri.length > 0
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (Links.canOpenUrl(root.uri)) Links.openUrl(root.uri)
    }
}
