import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo
import "../widget"

RoutePage {
    objectName: "startupPage"

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16

        Logo {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 96
            Layout.preferredHeight: 96
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Kivo"
            font.pixelSize: 28
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "快速、穩定地連接世界"
            font.pixelSize: 14
            color: Theme.onSurfaceVariant
        }
    }
}
