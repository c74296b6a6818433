import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo

// A menu entry row: icon, label, optional second line and, for in-application links, a
// forward arrow. A link opens (or, when nothing can open it, is copied); else action runs. An
// entry whose link leads to a screen the client does not have is not shown.
ItemDelegate {
    id: item
    property string iconName: ""
    property string label
    property string subtitle: ""
    property string link: ""
    // What is copied when nothing can open the link (a mail link copies just the address).
    property string copyText: link
    property var clickAction: null
    property real iconSize: 24
    property color contentColor: Theme.onSurface
    signal activated()

    visible: Links.knowsLink(link)
    Layout.fillWidth: true
    width: parent ? parent.width : implicitWidth
    implicitHeight: subtitle.length > 0 ? 64 : 52
    leftPadding: 20
    rightPadding: Theme.spacingLarge

    contentItem: RowLayout {
        spacing: Theme.spacingLarge
        Icon {
            visible: item.iconName.length > 0
            name: item.iconName
            size: item.iconSize
            color: item.contentColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingXXSmall
            AppLabel {
                Layout.fillWidth: true
                text: item.label
                elide: Text.ElideRight
                font.pixelSize: Theme.fontTitleSmall
                color: item.contentColor
            }
            AppLabel {
                Layout.fillWidth: true
                visible: item.subtitle.length > 0
                text: item.subtitle
                elide: Text.ElideRight
                font.pixelSize: Theme.fontLabel
                color: item.contentColor
                opacity: 0.7
            }
        }
        Icon {
            visible: item.link.length > 0 && Links.isRouteUrl(item.link)
            name: "chevron_right"
            size: 18
            color: item.contentColor
            opacity: 0.7
        }
    }

    onClicked: {
        if (link.length > 0) {
            if (Links.canOpenUrl(link)) {
                Links.openUrl(link)
            } else {
                Clipboard.setText(copyText)
                Messenger.show("已複製")
            }
        } else if (typeof clickAction === "function") {
            clickAction.call(item)
        }
        activated()
    }
}
