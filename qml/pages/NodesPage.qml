import QtQuick
import QtQuick.Controls // qmllint disable unused-imports
import QtQuick.Layouts
import Kivo
import "../widget"
import "widget"
import "node_scroll.js" as NodeScroll

// The node list, one tab per group, with the node in use outlined and each node's latency.
RoutePage {
    id: page
    objectName: "nodesPage"
    title: "線路"
    required property NodesController controller
    readonly property var names: controller ? controller.groupNames : []
    readonly property bool hasGroups: names.length > 0

    // qmllint disable unqualified
    header: ColumnLayout {
        spacing: 0
        TitleBar {
            Layout.fillWidth: true
            title: page.title
            canGoBack: page.StackView.index > 0
            RefreshButton {
                iconSize: 20
                visible: page.controller && !page.controller.loading
                onClicked: page.controller.updateNodes()
            }
        }
        TabStrip {
            id: tabs
            objectName: "nodeTabs"
            visible: page.hasGroups
            Layout.fillWidth: true
            labels: page.names
            // Only the user's choice is stored: the bar selects its first tab by itself while
            // the tabs are being built, which must not overwrite the opening tab.
            onTabClicked: (index, label) => page.controller.groupName = label
        }
    }
    // qmllint enable unqualified

    // After the tabs of a new list exist.
    function placeOpeningTab() {
        if (page.hasGroups)
            tabs.currentIndex = page.controller.initialTab
    }
    Connections {
        target: page.controller
        function onGroupsChanged() { Qt.callLater(page.placeOpeningTab) } // qmllint disable type
    }
    Component.onCompleted: if (page.hasGroups) Qt.callLater(page.placeOpeningTab) // qmllint disable type

    LoaderView {
        anchors.fill: parent
        visible: !page.hasGroups
        operation: page.controller ? page.controller.future : null
        onRetry: page.controller.updateNodes()
        delegate: EmptyView { noun: "線路" }
    }

    StackLayout {
        anchors.fill: parent
        visible: page.hasGroups
        currentIndex: tabs.currentIndex
        // qmllint disable unqualified
        Repeater {
            model: page.names.length
            ListView {
                id: list
                objectName: "nodeList"
                required property int index
                readonly property var nodes: page.controller ? page.controller.nodesOf(index) : []
                property bool placed: false
                clip: true
                topMargin: Theme.spacingMedium
                bottomMargin: Theme.spacingMedium
                model: nodes
                delegate: NodeTile {
                    required property var modelData
                    x: 16
                    width: Math.min(list.width - 32, 450) // lists keep to the width limit
                    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
                    node: modelData
                    selected: page.controller && modelData.id === page.controller.nodeId
                    onTapped: function (node) { page.controller.onNodeTap(node) }
                }
                // Once, on the opening tab: bring the node in use into view. The layout gives the
                // list its height after it is created, and the offset depends on that height.
                function placeNodeInUse() {
                    if (placed || height <= 0 || !page.controller || index !== page.controller.initialTab)
                        return
                    placed = true
                    const k = page.controller.positionInGroup(index)
                    if (k <= 0)
                        return
                    forceLayout() // the rows exist from here on, so their height is known
                    const row = itemAtIndex(0)
                    if (!row)
                        return
                    // Above a whole row only the gap of the row before it shows.
                    const offset = NodeScroll.initialOffset(height, k, nodes.length, row.height)
                    contentY = offset > 0 ? offset - Theme.spacingSmall : -topMargin
                }
                onHeightChanged: placeNodeInUse()
                Component.onCompleted: placeNodeInUse()
            }
        }
        // qmllint enable unqualified
    }
}
