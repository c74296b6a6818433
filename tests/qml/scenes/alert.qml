import QtQuick
import Kivo
Item {
    anchors.fill: parent
    Component.onCompleted: AppAlertDialog.alert({
        title: "結束應用程式",
        content: "目前仍在連線中，結束應用程式將會斷開連線。確定要結束嗎？",
        okLabel: "結束"
    })
}
