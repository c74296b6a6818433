import QtQuick
import QtQuick.Layouts
import Kivo

// The loader's error view: the network picture, the error text and "重試".
Item {
    id: root
    property string text
    signal retry()
    implicitHeight: column.implicitHeight + 48
    implicitWidth: column.implicitWidth

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        spacing: Theme.spacingMedium
        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 160
            Layout.preferredHeight: 160
            source: "qrc:/assets/images/network.png"
            fillMode: Image.PreserveAspectFit
            mipmap: true
        }
        AppLabel {
            objectName: "errorText"
            Layout.alignment: Qt.AlignHCenter
            text: root.text
            font.pixelSize: Theme.fontTitleSmall
            color: Theme.onSurfaceVariant
        }
        AppButton {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.spacingXSmall
            compact: true
            outlined: true
            text: "重試"
            clickAction: function () { root.retry() }
        }
    }
}
