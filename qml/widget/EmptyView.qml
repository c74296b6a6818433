import QtQuick
import QtQuick.Layouts
import Kivo

// The placeholder of an empty list: "暫無" + noun under the empty picture, or a caption of the
// list's own in place of that text.
Item {
    id: root
    property string noun: "數據"
    property Component caption: null
    implicitHeight: column.implicitHeight + 48
    implicitWidth: column.implicitWidth

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        spacing: Theme.spacingMedium
        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 140
            Layout.preferredHeight: 140
            source: "qrc:/assets/images/empty.png"
            fillMode: Image.PreserveAspectFit
            mipmap: true
        }
        Loader {
            Layout.alignment: Qt.AlignHCenter
            active: root.caption !== null
            visible: active
            sourceComponent: root.caption
        }
        AppLabel {
            objectName: "emptyText"
            Layout.alignment: Qt.AlignHCenter
            visible: root.caption === null
            text: "暫無" + root.noun
            font.pixelSize: Theme.fontBodyLarge
            color: Theme.onSurfaceVariant
        }
    }
}
