import QtQuick
import QtTest
import Kivo
import KivoTest
import "qrc:/qml/pages"
import "qrc:/qml/pages/node_scroll.js" as NodeScroll

// The nodes screen over a real controller: it brings the node in use into view once the list,
// arriving after the screen opens, has its height, and opens on that node's tab.
Item {
    id: root
    width: 800
    height: 600

    function node(id, group) {
        return { id: id, type: 0, name: "線路 " + id, features: "", new: 0, address: "127.0.0.1", port: 0,
                 region: "HK", nodeId: id, iconUri: "", group: group }
    }
    function nodes(count, group) {
        const list = []
        for (let id = 1; id <= count; ++id)
            list.push(node(id, group))
        return list
    }

    Component {
        id: pageComponent
        NodesPage { anchors.fill: parent }
    }

    TestCase {
        name: "NodesPage"
        when: windowShown

        function test_initialOffset_data() {
            // 582 px: half a screen is 3 rows of 97; 630 px: 3.25 rows.
            return [
                { tag: "in the first half screen", height: 582, k: 3, n: 20, offset: 0 },
                { tag: "short list", height: 582, k: 6, n: 6, offset: 0 },
                { tag: "middle", height: 582, k: 10, n: 20, offset: 7 * 97 },
                { tag: "middle, half a screen not whole rows", height: 630, k: 10, n: 20, offset: 6 * 97 },
                { tag: "near the end stops at the end", height: 582, k: 19, n: 20, offset: 20 * 97 - 582 },
            ]
        }
        function test_initialOffset(data) {
            compare(NodeScroll.initialOffset(data.height, data.k, data.n, 97), data.offset)
        }

        function test_nodeInUseIsPlacedOnceWithTheListsRealHeight() {
            const controller = TestOps.nodesScreen([{ name: "全部", items: root.nodes(13, "全部") }],
                                                   root.node(9, "全部"), 40)
            const page = createTemporaryObject(pageComponent, root, { controller: controller })
            tryVerify(() => findChild(page, "nodeList") !== null)
            const list = findChild(page, "nodeList")
            tryVerify(() => list.contentY > -list.topMargin)
            const tile = list.itemAtIndex(8)
            verify(tile.y >= list.contentY && tile.y + tile.height <= list.contentY + list.height)
            // No card is cut off at the top, under the tabs.
            for (let i = 0; i < 13; ++i) {
                const row = list.itemAtIndex(i)
                const card = row ? findChild(row, "tileCard") : null
                if (card && row.y + card.height > list.contentY)
                    verify(row.y >= list.contentY, "tile " + i + " is cut off")
            }
            // Once: after the user scrolled back, a new height leaves the list where it is.
            list.contentY = -list.topMargin
            root.height = 500
            wait(50)
            compare(list.contentY, -list.topMargin)
            root.height = 600
        }

        function test_opensOnTheTabOfTheNodeInUse_data() {
            return [
                { tag: "second group", groupName: "日本", tab: 1 },
                { tag: "third group", groupName: "美國", tab: 2 },
                { tag: "no node in use", groupName: "", tab: 0 },
            ]
        }
        function test_opensOnTheTabOfTheNodeInUse(data) {
            const names = ["香港", "日本", "美國"]
            const groups = names.map((name, i) => ({ name: name, items: [root.node(i + 1, name)] }))
            const inUse = data.groupName.length > 0 ? root.node(names.indexOf(data.groupName) + 1, data.groupName) : {}
            const controller = TestOps.nodesScreen(groups, inUse, 40)
            const page = createTemporaryObject(pageComponent, root, { controller: controller })
            const tabs = findChild(page, "nodeTabs")
            tryCompare(tabs, "count", 3)
            tryCompare(tabs, "currentIndex", data.tab)
            wait(50)
            compare(tabs.currentIndex, data.tab)
            compare(controller.groupName, data.groupName)
            // A tab the user picks is remembered.
            mouseClick(tabs.itemAt((data.tab + 1) % 3))
            compare(tabs.currentIndex, (data.tab + 1) % 3)
            compare(controller.groupName, names[(data.tab + 1) % 3])
        }

        // On a narrow window the tabs scroll: whichever way a tab is selected, it ends up whole
        // inside the bar, and going back to the first tab brings that one back.
        function test_selectedTabScrollsIntoView_data() {
            return [
                { tag: "opening tab", opening: "美國" },
                { tag: "tab selected later", opening: "" },
            ]
        }
        function test_selectedTabScrollsIntoView(data) {
            const names = ["全部", "香港", "日本", "台灣", "新加坡", "美國"]
            const groups = names.map((name, i) => ({ name: name, items: [root.node(i + 1, name)] }))
            const inUse = data.opening.length > 0 ? root.node(names.indexOf(data.opening) + 1, data.opening) : {}
            root.width = 300
            const page = createTemporaryObject(pageComponent, root, { controller: TestOps.nodesScreen(groups, inUse, 40) })
            const tabs = findChild(page, "nodeTabs")
            tryCompare(tabs, "count", names.length)
            function whole(index) {
                const tab = tabs.itemAt(index)
                const left = tab.mapToItem(tabs, 0, 0).x
                return tab.width > 0 && left >= -0.5 && left + tab.width <= tabs.width + 0.5
            }
            tryVerify(() => tabs.contentWidth > tabs.width, 1000, "the bar holds every tab: nothing to scroll")
            if (data.opening.length === 0)
                tabs.currentIndex = 5
            tryVerify(() => tabs.currentIndex === 5 && whole(5), 1000, "the selected tab is cut off")
            tabs.currentIndex = 0
            tryVerify(() => whole(0), 1000, "the first tab is cut off")
            root.width = 800
        }
    }
}
