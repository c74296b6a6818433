import QtQuick
import QtQuick.Layouts
import Kivo
import "../widget"

// The user's own invitation code with what it has brought, a QR code for downloading the
// application, and the invitation message to send to friends.
AppLoaderPage {
    id: page
    objectName: "sharePage"
    title: "分享好友"
    required property ShareController controller

    load: function (force) { return page.controller ? page.controller.load(force) : null }

    function _share(text) {
        Clipboard.setText(text)
        Messenger.show("邀請連結已複製")
    }

    // One of the three figures: a large value over its caption, a third of the row wide.
    component Figure: Column {
        property alias caption: captionText.text
        default property alias value: valueBox.data
        width: parent.width / 3
        spacing: Theme.spacingXXSmall
        Item {
            id: valueBox
            width: parent.width
            height: childrenRect.height
        }
        AppLabel {
            id: captionText
            anchors.horizontalCenter: parent.horizontalCenter
            font.pixelSize: Theme.fontLabel
            color: Theme.onSurfaceVariant
        }
    }
    // Size 30, smaller only when a long value would not fit its third of the row.
    component Number: AppLabel {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 14
        font.pixelSize: Theme.fontDisplaySmall
        color: Theme.onSurface
    }
    component Heading: AppLabel {
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacingLarge
        Layout.bottomMargin: Theme.spacingXSmall
        font.pixelSize: Theme.fontTitleSmall
        font.weight: Font.Medium
        color: Theme.onSurface
    }
    component Line: AppLabel {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontBody
        lineHeight: 1.3
        color: Theme.onSurfaceVariant
    }

    // qmllint disable unqualified
    delegate: Component {
        WidthLimit {
            implicitHeight: column.implicitHeight + 24
            ColumnLayout {
                id: column
                width: parent.width
                y: 8
                spacing: 0

                Row {
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.spacingLarge
                    Layout.rightMargin: Theme.spacingLarge
                    Figure {
                        caption: "邀請碼"
                        CopyableText {
                            objectName: "inviteCode"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: page.controller.inviteCode
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 14
                            noticeText: "邀請碼已複製"
                            font.pixelSize: Theme.fontDisplaySmall
                        }
                    }
                    Figure {
                        caption: "邀請人數"
                        Number { objectName: "inviteUsers"; text: String(page.controller.inviteUsers) }
                    }
                    Figure {
                        caption: "獎勵天數"
                        Number { objectName: "rewards"; text: String(page.controller.rewards) }
                    }
                }

                // Dark modules on the light tile in both themes: an inverted code does not scan.
                QrCodeView {
                    objectName: "shareCode"
                    readonly property real side: Math.min(column.width - 128, 280)
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: Theme.spacingXLarge
                    Layout.preferredWidth: side
                    Layout.preferredHeight: side
                    visible: page.controller.url.length > 0
                    text: page.controller.url
                    color: Theme.dark ? Theme.onSecondary : Theme.secondary
                }
                AppLabel {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: Theme.spacingSmall
                    text: "掃二維碼即可下載安裝包"
                    font.pixelSize: Theme.fontLabel
                    color: Theme.disabledContent
                }

                AppButton {
                    objectName: "shareButton"
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.spacingLarge
                    Layout.rightMargin: Theme.spacingLarge
                    Layout.topMargin: Theme.spacingXLarge
                    text: "分享"
                    // Nothing to copy, nothing to announce.
                    clickAction: page.controller.message.length > 0 ? () => page._share(page.controller.message) : null
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.spacingLarge
                    Layout.rightMargin: Theme.spacingLarge
                    spacing: 0
                    Heading { text: "邀請步驟" }
                    Line { text: "◆ TA通過您的邀請連結或者掃碼下載應用程式" }
                    Line { text: "◆ TA安裝並註冊" }
                    Line { text: "◆ TA綁定您的邀請碼" }
                    Heading { text: "獎勵規則" }
                    Line {
                        objectName: "rules"
                        text: page.controller.rules
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
