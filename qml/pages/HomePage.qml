import QtQuick
import QtQuick.Controls
import Kivo
import "../widget"

// Placeholder until the home screen is built.
RoutePage {
    objectName: "homePage"
    Label {
        anchors.centerIn: parent
        text: "首頁（待完成）"
        font.pixelSize: 18
        color: Theme.onSurfaceVariant
    }
}
