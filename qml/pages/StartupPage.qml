import QtQuick
import QtQuick.Layouts
import Kivo
import "../widget"

// The first screen: logo and name while the client identity is read, then on to the welcome
// or home screen.
RoutePage {
    objectName: "startupPage"

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 20

        Logo {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 112
            Layout.preferredHeight: 112
        }
        AppLabel {
            objectName: "appName"
            Layout.alignment: Qt.AlignHCenter
            text: Startup.appName
            font.pixelSize: Theme.fontDisplaySmall
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
    }

    Component.onCompleted: Startup.start()
}
