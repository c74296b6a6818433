import QtQuick
import QtQuick.Controls
import Kivo
import "../widget"

// Placeholder until the welcome screen is built.
RoutePage {
    objectName: "welcomePage"
    Label {
        anchors.centerIn: parent
        text: "歡迎頁（待完成）"
        font.pixelSize: 18
        color: Theme.onSurfaceVariant
    }
}
