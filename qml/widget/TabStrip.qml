import QtQuick
import QtQuick.Controls
import Kivo

// Tabs at their own widths, centred while they fit. When they do not, the row scrolls sideways
// and the selected tab is brought fully into view, however it was selected.
Flickable {
    id: strip
    property var labels: []
    property int fontSize: Theme.fontTitleSmall
    property alias currentIndex: tabs.currentIndex
    readonly property alias count: tabs.count
    signal tabClicked(int index, string label)

    function itemAt(index) { return tabs.itemAt(index) }
    function revealCurrent() {
        const item = tabs.itemAt(tabs.currentIndex)
        if (!item)
            return
        const left = tabs.mapFromItem(item, 0, 0).x + tabs.x
        const right = left + item.width
        if (left < contentX)
            contentX = left
        else if (right > contentX + width)
            contentX = Math.min(right, contentWidth) - width
    }

    implicitWidth: tabs.width
    implicitHeight: tabs.implicitHeight
    contentWidth: Math.max(width, tabs.width)
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    onWidthChanged: Qt.callLater(revealCurrent) // qmllint disable type

    TabBar {
        id: tabs
        x: Math.max(0, (strip.width - width) / 2)
        width: implicitWidth
        onCurrentIndexChanged: Qt.callLater(strip.revealCurrent) // qmllint disable type
        onWidthChanged: Qt.callLater(strip.revealCurrent) // qmllint disable type
        // qmllint disable unqualified
        Repeater {
            model: strip.labels
            AppTabButton {
                required property string modelData
                required property int index
                text: modelData
                width: implicitWidth
                font.pixelSize: strip.fontSize
                onClicked: strip.tabClicked(index, modelData)
            }
        }
        // qmllint enable unqualified
    }
}
