import QtQuick
import "../../widget"
import Kivo

// One node's latency, refreshed while shown. A node without a port is never measured.
AppText {
    id: root
    property string address
    property int port
    readonly property alias delay: state.delay

    text: state.text
    color: state.color
    font.pixelSize: Theme.fontLabel
    font.bold: true

    PingTextState {
        id: state
        address: root.address
        port: root.port
    }
}
