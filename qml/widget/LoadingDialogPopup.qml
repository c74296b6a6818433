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
        spacing: Theme.spacingLarge
        WaveDots {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 28
        }
        AppLabel {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: Theme.spacingXLarge
            Layout.maximumWidth: 200
            text: busy.text
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: Theme.fontBodyLarge
            color: Theme.onSurface
        }
    }
}
