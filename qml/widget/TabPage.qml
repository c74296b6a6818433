import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo

// A page titled "線路" with scrollable, centred tabs and one view per tab. tabChanged reports
// the chosen tab; viewReady hands over each view once it is drawn (for its list's scrolling).
RoutePage {
    id: page
    title: "線路"
    property var tabLabels: []
    property list<Component> views
    property int initialIndex: 0
    readonly property int currentIndex: tabs.currentIndex
    signal tabChanged(int index)
    signal viewReady(int index, Item view)

    header: ColumnLayout {
        spacing: 0
        TitleBar {
            Layout.fillWidth: true
            title: page.title
            canGoBack: page.StackView.index > 0
        }
        Flickable {
            Layout.fillWidth: true
            Layout.preferredHeight: tabs.implicitHeight
            contentWidth: Math.max(width, tabs.implicitWidth)
            flickableDirection: Flickable.HorizontalFlick
            clip: true
            TabBar {
                id: tabs
                x: Math.max(0, (parent.width - width) / 2)
                width: implicitWidth
                currentIndex: page.initialIndex
                onCurrentIndexChanged: page.tabChanged(currentIndex)
                Repeater {
                    model: page.tabLabels
                    AppTabButton {
                        required property string modelData
                        text: modelData
                        width: implicitWidth
                        font.pixelSize: Theme.fontTitleSmall
                    }
                }
            }
        }
    }

    StackLayout {
        anchors.fill: parent
        currentIndex: tabs.currentIndex
        // qmllint disable unqualified
        Repeater {
            model: page.views.length
            Loader {
                required property int index
                sourceComponent: page.views[index]
                onLoaded: page.viewReady(index, item)
            }
        }
        // qmllint enable unqualified
    }
}
