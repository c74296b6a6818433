import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo
import "qrc:/qml/widget"
// A QR block as the share screen places it: 64 of margin on either side, a caption below.
Rectangle {
    anchors.fill: parent
    color: Theme.background
    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width, 450)
        spacing: 8
        QrCodeView {
            Layout.leftMargin: 64
            Layout.rightMargin: 64
            Layout.fillWidth: true
            Layout.preferredHeight: width
            text: "https://kivo.test/download?invite=KV8H2Q"
        }
        AppLabel {
            Layout.alignment: Qt.AlignHCenter
            text: "掃二維碼即可下载安装包"
            font.pixelSize: Theme.fontLabel
            color: Theme.outline
        }
    }
}
