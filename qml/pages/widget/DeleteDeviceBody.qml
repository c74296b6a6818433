import QtQuick
import QtQuick.Layouts
import Kivo
import "../../widget"

// The delete dialog's body: what deleting does, and the device it does it to.
ColumnLayout {
    id: body
    property string name: ""
    property string icon: "laptop"
    spacing: Theme.spacingMedium

    AppLabel {
        Layout.fillWidth: true
        text: "以下設備上的帳號將被登出"
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontBodyLarge
        color: Theme.onSurface
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.outlineVariant }
    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingMedium
        Icon { name: body.icon; size: 24; color: Theme.onSurfaceVariant }
        AppLabel {
            objectName: "deleteDeviceName"
            Layout.fillWidth: true
            text: body.name
            elide: Text.ElideRight
            font.pixelSize: Theme.fontBodyLarge
            color: Theme.onSurface
        }
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.outlineVariant }
}
