import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo
import "../../widget"

// How custom rules work: a full-window page with a close button.
Popup {
    id: help
    objectName: "smartUrlHelp"

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { color: Theme.background }

    component Note: AppLabel {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontBodyLarge
        lineHeight: 1.3
        color: Theme.onSurface
    }

    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 0
        IconButton {
            objectName: "closeHelpButton"
            Layout.leftMargin: Theme.spacingXSmall
            Layout.topMargin: Theme.spacingSmall
            iconName: "close"
            onClicked: help.close()
        }
        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: notes.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            WidthLimit {
                width: parent.width
                maxWidth: 560
                ColumnLayout {
                    id: notes
                    x: 24
                    y: 16
                    width: parent.width - 48
                    spacing: Theme.spacingLarge
                    AppLabel {
                        Layout.fillWidth: true
                        Layout.bottomMargin: Theme.spacingSmall
                        text: "僅在智能代理模式下生效"
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.fontHeadline
                        font.bold: true
                        color: Theme.onSurface
                    }
                    Note { text: "<1>如需通過節點觀看境外視頻網站的影片，例如 video.example.com，可添加域名「video.example.com」並選擇策略「代理」" }
                    Note { text: "<2>如需直接訪問境內視頻網站，例如 tv.example.org，可添加域名「tv.example.org」並選擇策略「直連」" }
                    Note { text: "<3>自定義規則的優先級高於默認規則" }
                    Note { text: "<4>同一個域名同時設置了直連和代理規則時，直連的優先級高於代理" }
                }
            }
        }
    }
}
