import QtQuick
import Kivo
import "../widget"
import "widget"

// The website sheet: a close button over a grid of four sites a row.
Item {
    id: sheet
    required property ConnectController connect
    required property WebsiteNavigator navigator
    signal closeRequested()
    implicitHeight: 56 + grid.contentHeight + 24

    function opened() { if (navigator) navigator.sheetOpened() }

    IconButton {
        objectName: "sheetClose"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.spacingSmall
        iconName: "close"
        onClicked: sheet.closeRequested()
    }
    GridView {
        id: grid
        anchors.fill: parent
        anchors.topMargin: 56
        anchors.leftMargin: Theme.spacingMedium
        anchors.rightMargin: Theme.spacingMedium
        cellWidth: width / 4
        cellHeight: cellWidth
        clip: true
        model: sheet.connect ? sheet.connect.websites : []
        // qmllint disable unqualified
        delegate: Item {
            required property var modelData
            width: grid.cellWidth
            height: grid.cellHeight
            WebsiteTile {
                anchors.centerIn: parent
                site: parent.modelData
                navigator: sheet.navigator
            }
        }
        // qmllint enable unqualified
    }
}
