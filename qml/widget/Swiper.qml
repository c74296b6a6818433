import QtQuick
import Kivo

// A paged carousel. Pages come from `model` (a number or an array) through `delegate`, whose root
// may declare `property int pageIndex` and `property var pageData`. Paging, looping and auto-play
// live in the controller; an owner may pass its own to start, stop or advance it.
Item {
    id: root
    property int orientation: Qt.Horizontal
    property real aspectRatio: 0 // width / height; 0 fills the space
    property real itemPadding: 0
    property real indicatorOffset: 0
    property bool loop: false
    property int autoPlayInterval: 0
    property var model: 0
    property Component delegate
    property SwiperController controller: SwiperController {}

    readonly property int count: Array.isArray(model) ? model.length : (model || 0)
    readonly property int currentIndex: controller.index
    readonly property bool horizontal: orientation === Qt.Horizontal
    readonly property alias view: view

    signal pageChanged(int index)

    function showPage(page) {
        view.currentIndex = page
        view.positionViewAtIndex(page, ListView.Beginning)
    }

    Binding { target: root.controller; property: "count"; value: root.count }
    Binding { target: root.controller; property: "loop"; value: root.loop }
    Binding { target: root.controller; property: "interval"; value: root.autoPlayInterval }

    // The indicator sits outside the pages; keep room for it.
    readonly property real indicatorRoom: count > 1 ? 8 + 20 + indicatorOffset : 0
    readonly property real availableWidth: width - (horizontal ? 0 : indicatorRoom)
    readonly property real availableHeight: height - (horizontal ? indicatorRoom : 0)

    Item {
        id: frame
        width: root.aspectRatio > 0 ? Math.min(root.availableWidth, root.availableHeight * root.aspectRatio) : root.availableWidth
        height: root.aspectRatio > 0 ? Math.min(root.availableHeight, root.availableWidth / root.aspectRatio) : root.availableHeight
        x: (root.availableWidth - width) / 2
        y: (root.availableHeight - height) / 2

        ListView {
            id: view
            anchors.fill: parent
            clip: true
            orientation: root.horizontal ? ListView.Horizontal : ListView.Vertical
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            preferredHighlightBegin: 0
            preferredHighlightEnd: root.horizontal ? width : height
            highlightMoveVelocity: -1
            highlightMoveDuration: 500
            boundsBehavior: Flickable.StopAtBounds
            cacheBuffer: 0
            model: root.controller.pageCount
            // The controller owns the page: it learns of drags when they settle; model resets
            // (which move the view to 0) are undone.
            onMovementEnded: root.controller.page = currentIndex
            onCountChanged: root.showPage(root.controller.page)
            Component.onCompleted: root.showPage(root.controller.page)

            // qmllint disable unqualified
            delegate: Item {
                id: pageItem
                required property int index
                width: view.width
                height: view.height
                readonly property int realIndex: root.controller.indexOf(index)
                Loader {
                    anchors.fill: parent
                    anchors.leftMargin: root.horizontal ? root.itemPadding : 0
                    anchors.rightMargin: root.horizontal ? root.itemPadding : 0
                    anchors.topMargin: root.horizontal ? 0 : root.itemPadding
                    anchors.bottomMargin: root.horizontal ? 0 : root.itemPadding
                    sourceComponent: root.delegate
                    onLoaded: {
                        if ("pageIndex" in item)
                            item.pageIndex = pageItem.realIndex
                        if ("pageData" in item)
                            item.pageData = Array.isArray(root.model) ? root.model[pageItem.realIndex] : pageItem.realIndex
                    }
                }
            }
            // qmllint enable unqualified
        }
    }

    Connections {
        target: root.controller
        function onMoveRequested(page, duration) {
            if (duration <= 0) {
                root.showPage(page)
            } else {
                view.highlightMoveDuration = duration
                view.currentIndex = page
            }
            root.controller.page = page
        }
        function onIndexChanged(index) { root.pageChanged(index) }
        function onConfigChanged() { root.showPage(root.controller.page) }
    }

    Grid {
        id: indicator
        objectName: "indicator"
        visible: root.count > 1
        rows: root.horizontal ? 1 : root.count
        columns: root.horizontal ? root.count : 1
        spacing: 8 // 4 pixels of margin round each dot
        x: root.horizontal ? frame.x + (frame.width - width) / 2 : frame.x + frame.width + 20 + root.indicatorOffset
        y: root.horizontal ? frame.y + frame.height + 20 + root.indicatorOffset : frame.y + (frame.height - height) / 2
        // qmllint disable unqualified
        Repeater {
            model: root.count
            Rectangle {
                required property int index
                width: 8
                height: 8
                radius: 4
                color: Theme.primary
                opacity: index === root.currentIndex ? 0.8 : 0.2
                Behavior on opacity { NumberAnimation { duration: 200 } }
            }
        }
        // qmllint enable unqualified
    }

    Component.onDestruction: controller.stopAutoPlay()
}
