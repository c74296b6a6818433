import QtQuick
import Kivo
Item {
    anchors.fill: parent
    Component.onCompleted: Messenger.showWithUrl()
}
