import QtQuick
import QtQuick.Layouts
import Kivo
import "../../widget"

// The network test's explanation over the whole window; its close button, Escape and the back
// request close it.
DialogPopup {
    id: dialog
    objectName: "networkTestHelp"
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    background: Rectangle { color: Theme.background }
    onDismissRequested: Router.pop()

    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: Theme.spacingSmall
            IconButton {
                objectName: "closeHelpButton"
                iconName: "close"
                onClicked: Router.pop()
            }
        }
        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: column.implicitHeight + 32
            clip: true
            ColumnLayout {
                id: column
                width: Math.min(parent.width - 48, 560)
                x: (parent.width - width) / 2
                spacing: 14
                AppLabel {
                    Layout.fillWidth: true
                    text: "網路檢測說明"
                    font.pixelSize: Theme.fontTitleLarge
                    font.bold: true
                    color: Theme.onSurface
                }
                Repeater {
                    model: [
                        "1. 開始檢測前，請關閉其他所有代理或加速應用程式，並停用所有會消耗網路流量的應用程式。",
                        "2. 檢測需要一些時間，請耐心等待，可隨時手動取消檢測。退出檢測頁面或關閉應用會自動取消檢測。",
                        "3. 檢測過程中，請保持本應用始終顯示在最前端，不要將本應用切換到後台。",
                        "4. 網路檢測只會檢測當前選中的線路。",
                        "5. 檢測高速線路時會消耗高速流量。"
                    ]
                    AppLabel {
                        required property string modelData
                        Layout.fillWidth: true
                        text: modelData
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.fontBodyLarge
                        lineHeight: 1.3
                        color: Theme.onSurfaceVariant
                    }
                }
            }
        }
    }
}
