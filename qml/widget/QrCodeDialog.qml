import QtQuick
import Kivo

// The enlarged QR code (opened by QrDialog): borderless over the whole window, closed by a tap,
// an outside click or the back request.
DialogPopup {
    id: dialog
    objectName: "qrCodeDialog"
    property string text
    property color color

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    background: Rectangle { color: "white" }
    onDismissRequested: QrDialog.close(uid)

    contentItem: Item {
        QrCode {
            objectName: "largeQrCode"
            anchors.fill: parent
            anchors.margins: Theme.spacingSmall
            text: dialog.text
            color: dialog.color
            background: "white"
        }
        TapHandler { onTapped: QrDialog.close(dialog.uid) }
    }
}
