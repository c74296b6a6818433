import QtQuick
import QtTest
import Kivo
import "qrc:/qml/pages"

// The nodes screen brings the node in use into view once the list, arriving after the screen
// opens, has its height.
Item {
    id: root
    width: 800
    height: 600

    QtObject {
        id: ctrl
        property var future: TestOps.resolved(1)
        property var groupNames: [] // until the list arrives
        property string groupName: "全部"
        property int initialTab: 0
        property int nodeId: 9
        property bool loading: false
        property var scrollHeights: []
        signal groupsChanged()
        function nodesOf(index) {
            const nodes = []
            for (let id = 1; id <= 13; ++id)
                nodes.push({ id: id, type: 0, name: "線路 " + id, features: "", isNew: 0, address: "127.0.0.1", port: 0, iconUri: "" })
            return nodes
        }
        function positionInGroup(index) { return 8 }
        function initialScroll(height, k, n) {
            scrollHeights = scrollHeights.concat([height])
            return 300
        }
        function updateNodes() {}
        function onNodeTap(node) { return false }
    }
    Component {
        id: pageComponent
        NodesPage { anchors.fill: parent; controller: ctrl }
    }
    // Like the real controller: the opening tab follows groupName, which a tab change rewrites.
    QtObject {
        id: grouped
        property var future: TestOps.resolved(1)
        property var groupNames: []
        property string groupName: ""
        readonly property int initialTab: Math.max(0, groupNames.indexOf(groupName))
        property int nodeId: 0
        property bool loading: false
        signal groupsChanged()
        function nodesOf(index) { return [] }
        function positionInGroup(index) { return 0 }
        function initialScroll(height, k, n) { return 0 }
        function updateNodes() {}
        function onNodeTap(node) { return false }
    }
    Component {
        id: groupedPage
        NodesPage { anchors.fill: parent; controller: grouped }
    }

    TestCase {
        name: "NodesPage"
        when: windowShown

        function test_nodeInUseIsPlacedWithTheListsRealHeight() {
            const page = createTemporaryObject(pageComponent, root)
            wait(20)
            ctrl.groupNames = ["全部"]
            ctrl.groupsChanged()
            const list = findChild(page, "nodeList")
            verify(list)
            tryVerify(() => ctrl.scrollHeights.length > 0)
            wait(50)
            compare(ctrl.scrollHeights.length, 1) // once
            verify(ctrl.scrollHeights[0] > 0)
            compare(ctrl.scrollHeights[0], list.height)
            compare(list.contentY, -list.topMargin + 300)
        }

        function test_opensOnTheTabOfTheNodeInUse_data() {
            return [
                { tag: "second group", groupName: "日本", tab: 1 },
                { tag: "third group", groupName: "美國", tab: 2 },
                { tag: "no such group", groupName: "", tab: 0 },
            ]
        }
        function test_opensOnTheTabOfTheNodeInUse(data) {
            grouped.groupNames = []
            grouped.groupName = data.groupName
            const page = createTemporaryObject(groupedPage, root)
            wait(20)
            grouped.groupNames = ["香港", "日本", "美國"]
            grouped.groupsChanged()
            const tabs = findChild(page, "nodeTabs")
            tryCompare(tabs, "currentIndex", data.tab)
            wait(50)
            compare(tabs.currentIndex, data.tab)
            compare(grouped.groupName, data.groupName)
            // A tab the user picks is remembered.
            mouseClick(tabs.itemAt((data.tab + 1) % 3))
            compare(tabs.currentIndex, (data.tab + 1) % 3)
            compare(grouped.groupName, grouped.groupNames[(data.tab + 1) % 3])
        }
    }
}
