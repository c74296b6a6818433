import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kivo

// A pinned page title bar, 64 high: back button (when the page can go back) or a leading
// control, the title, then the actions at the right.
ToolBar {
    id: bar
    property string title
    property bool canGoBack: false
    property Component leading: null
    default property alias actions: actionRow.data
    property int titleSize: Theme.fontHeadlineSmall

    implicitHeight: 64
    Material.background: Theme.background
    Material.elevation: 0

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.canGoBack || bar.leading ? 4 : 20
        anchors.rightMargin: Theme.spacingSmall
        spacing: Theme.spacingXSmall

        IconButton {
            objectName: "backButton"
            visible: bar.canGoBack && !bar.leading
            iconName: "back"
            onClicked: Router.back()
        }
        Loader {
            active: bar.leading !== null
            visible: active
            sourceComponent: bar.leading
        }
        AppLabel {
            Layout.fillWidth: true
            text: bar.title
            elide: Text.ElideRight
            font.pixelSize: bar.titleSize
            font.weight: Font.Medium
            color: Theme.onSurface
        }
        Row {
            id: actionRow
            spacing: 0
        }
    }
}
