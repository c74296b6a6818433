import QtQuick
import QtQuick.Layouts
import Kivo

// The busy dialog route (opened by LoadingDialog): cannot be dismissed.
DialogPopup {
    id: busy
    objectName: "loadingDialog"
    property string text
    dismissible: false
    preferredWidth: 240

    contentItem: ColumnLayout {
        spacing: 16
        WaveDots {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 28
        }
        AppLabel {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 24
            Layout.maximumWidth: 200
            text: busy.text
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 15
            color: Theme.onSurface
        }
    }
}
