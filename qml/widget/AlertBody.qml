import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kivo

// The body of an alert: optional title, the content, and the buttons (cancel left of OK).
// Other dialogs may place it themselves (for example a download-progress dialog).
ColumnLayout {
    id: root
    property string title
    property string content
    property url contentSource
    property var contentProperties: ({})
    property string cancelLabel: "取消"
    property string okLabel: "確定"
    property bool showOk: true
    property int contentPadding: -1 // -1: the standard padding

    signal cancelPressed()
    signal okPressed()

    spacing: 0

    AppLabel {
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spacingXLarge
        Layout.rightMargin: Theme.spacingXLarge
        Layout.topMargin: Theme.spacingXLarge
        visible: root.title.length > 0
        text: root.title
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontTitleLarge
        font.weight: Font.Medium
        color: Theme.onSurface
    }

    Item {
        id: body
        readonly property int pad: root.contentPadding >= 0 ? root.contentPadding : 24
        Layout.fillWidth: true
        Layout.topMargin: root.contentPadding >= 0 ? pad : (root.title.length > 0 ? 16 : 24)
        Layout.leftMargin: pad
        Layout.rightMargin: pad
        Layout.bottomMargin: root.contentPadding >= 0 ? pad : 8
        implicitHeight: bodyLoader.item ? bodyLoader.implicitHeight : bodyText.implicitHeight

        AppLabel {
            id: bodyText
            objectName: "alertContent"
            width: parent.width
            visible: String(root.contentSource).length === 0
            text: root.content
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontBodyLarge
            lineHeight: 1.25
            color: Theme.onSurfaceVariant
        }
        Loader {
            id: bodyLoader
            width: parent.width
            active: String(root.contentSource).length > 0
            source: root.contentSource
            onLoaded: {
                for (const key in root.contentProperties)
                    item[key] = root.contentProperties[key]
            }
        }
    }

    RowLayout {
        Layout.alignment: Qt.AlignRight
        Layout.rightMargin: Theme.spacingLarge
        Layout.bottomMargin: Theme.spacingMedium
        Layout.topMargin: Theme.spacingSmall
        spacing: Theme.spacingXSmall

        Button {
            objectName: "alertCancel"
            text: root.cancelLabel
            flat: true
            font.pixelSize: Theme.fontBodyLarge
            font.capitalization: Font.MixedCase
            Material.foreground: Theme.primary
            onClicked: root.cancelPressed()
        }
        Button {
            objectName: "alertOk"
            visible: root.showOk
            text: root.okLabel
            flat: true
            font.pixelSize: Theme.fontBodyLarge
            font.weight: Font.Medium
            font.capitalization: Font.MixedCase
            Material.foreground: Theme.primary
            onClicked: root.okPressed()
        }
    }
}
