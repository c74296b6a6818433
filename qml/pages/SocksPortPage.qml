import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo
import "../widget"

// The local SOCKS5 port: chosen automatically or a custom one.
AppListPage {
    id: page
    objectName: "socksPortPage"
    title: "Socks5端口設置"
    property var controller: Registry.get("SocksPortController")
    readonly property bool automatic: controller ? controller.automatic : true
    readonly property bool busy: controller ? controller.busy : false

    RadioTile {
        objectName: "automaticTile"
        label: "自動"
        value: true
        groupValue: page.automatic
        onPicked: page.controller.automatic = true
    }
    RadioTile {
        objectName: "customTile"
        label: "自定義"
        value: false
        groupValue: page.automatic
        onPicked: page.controller.automatic = false
    }
    Loader {
        width: parent.width
        active: !page.automatic
        visible: active
        sourceComponent: TextInput {
            objectName: "portInput"
            width: parent ? parent.width : implicitWidth
            label: "端口"
            hint: "端口範圍：1024～65535"
            maxLength: 5
            initialValue: page.controller ? page.controller.portText : ""
            autoFocus: initialValue.length > 0
            field.inputMethodHints: Qt.ImhDigitsOnly
            onEdited: text => page.controller.portText = text
            onDone: confirmButton.clicked()
        }
    }
    Item {
        width: parent.width
        implicitHeight: confirmButton.implicitHeight + 32
        AppButton {
            id: confirmButton
            objectName: "confirmButton"
            anchors.centerIn: parent
            fixedWidth: 200
            text: page.busy ? "" : "確定"
            clickAction: () => page.controller.confirm()
            WaveDots {
                anchors.centerIn: parent
                visible: page.busy
                dotSize: 20 / 3
                color: Theme.onPrimary
            }
        }
    }
}
