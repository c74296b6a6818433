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
    }
}
