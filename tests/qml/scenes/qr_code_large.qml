import QtQuick
import Kivo
// The QR code enlarged over the whole window after a tap.
Item {
    anchors.fill: parent
    Component.onCompleted: QrDialog.open("https://kivo.test/download?invite=KV8H2Q", Theme.dark ? Theme.onPrimary : Theme.primary)
}
