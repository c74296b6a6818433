import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo
import "../../widget"

// The plan types compared feature by feature: a full-window dialog with a close icon. A row is
// (feature, LITE, PRO, PREMIUM); only the columns of the tabs on sale are shown.
Popup {
    id: compare
    objectName: "comparePage"
    property var controller
    readonly property var tabs: controller ? controller.planTypes : []

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { color: Theme.background }

    // The header (row null: "特性" and the tab names) or one comparison row.
    component CompareRow: RowLayout {
        id: line
        property var row: null
        spacing: 0
        AppLabel {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.topMargin: Theme.spacingMedium
            Layout.bottomMargin: Theme.spacingMedium
            text: line.row === null ? "特性" : (line.row.length > 0 ? line.row[0] : "")
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontBody
            font.bold: line.row === null
            color: Theme.onSurface
        }
        // qmllint disable unqualified
        Repeater {
            model: compare.tabs
            delegate: Item {
                id: cell
                required property var modelData
                readonly property bool present: line.row !== null && compare.controller.hasFeature(line.row, modelData.name)
                Layout.preferredWidth: compare.controller.columnWidth(modelData.name)
                Layout.preferredHeight: 24
                Layout.rightMargin: 14
                AppLabel {
                    anchors.centerIn: parent
                    visible: line.row === null
                    text: cell.modelData.name
                    font.pixelSize: Theme.fontBody
                    font.bold: true
                    color: Theme.onSurface
                }
                Icon {
                    anchors.centerIn: parent
                    visible: line.row !== null
                    size: 20
                    name: cell.present ? "check_circle" : "cancel"
                    color: cell.present ? Theme.primary : Theme.outline
                }
            }
        }
        // qmllint enable unqualified
    }

    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            Layout.leftMargin: Theme.spacingXSmall
            IconButton {
                objectName: "compareClose"
                iconName: "close"
                onClicked: compare.close()
            }
            Item { Layout.fillWidth: true }
        }
        ListView {
            id: list
            // Kept to a list's width, so that a feature stays near its marks on a wide window.
            Layout.preferredWidth: Math.min(compare.width, 560)
            Layout.alignment: Qt.AlignHCenter
            Layout.fillHeight: true
            clip: true
            model: compare.controller ? compare.controller.comparisonRows : []
            // qmllint disable unqualified
            header: CompareRow {
                objectName: "compareHeader"
                width: list.width
            }
            delegate: CompareRow {
                required property var modelData
                width: list.width
                row: modelData
            }
            // qmllint enable unqualified
            ScrollIndicator.vertical: ScrollIndicator {}
        }
    }

    onClosed: destroy()
}
