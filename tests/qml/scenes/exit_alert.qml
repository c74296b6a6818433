import QtQuick
import Kivo
// The question asked when the window is closed while connected.
Item {
    anchors.fill: parent
    Component.onCompleted: AppAlertDialog.alert({
        title: "結束應用程式",
        content: "結束應用程式後VPN連線將斷開",
        okLabel: "結束",
        cancelLabel: "取消"
    })
}
