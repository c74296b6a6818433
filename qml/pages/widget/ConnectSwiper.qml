import QtQuick
import QtQuick.Layouts
import Kivo
import "../../widget"

// The banner carousel with the plan summary as its last page: vertical, endless, a page every
// 10 s. A press stops the paging; releasing, cancelling or a wheel scroll restarts it 25 s on.
// A new banner list rebuilds it from its first page.
Item {
    id: root
    property var controller: null
    readonly property var feed: controller ? controller.bannerFeed(root) : null
    property var banners: []
    readonly property var pager: carousel.item ? (carousel.item as Swiper).controller : null

    function rebuild() {
        banners = feed ? feed.banners : []
        carousel.active = false
        carousel.active = true
    }
    Connections {
        target: root.feed
        function onBannersReplaced() { root.rebuild() }
    }

    Loader {
        id: carousel
        anchors.fill: parent
        // qmllint disable unqualified
        sourceComponent: Swiper {
            orientation: Qt.Vertical
            loop: true
            autoPlayInterval: 10000
            model: root.banners.concat([{ summary: true }])
            delegate: Loader {
                id: page
                property var pageData
                sourceComponent: pageData && pageData.summary ? summaryPage : bannerPage
                Component {
                    id: bannerPage
                    ConnectBanner { pageData: page.pageData }
                }
            }
            Component.onCompleted: controller.startAutoPlay()
        }
        // qmllint enable unqualified
    }

    // qmllint disable unqualified
    Component {
        id: summaryPage
        Rectangle {
            radius: 12
            color: Theme.surface
            border.color: Theme.alpha(Theme.outline, 0.25)
            RowLayout {
                anchors.centerIn: parent
                spacing: 36
                DataQuotaWidget { controller: root.controller }
                DateCounterWidget { controller: root.controller }
            }
            MouseArea {
                anchors.fill: parent
                enabled: Router.knowsRoute("/personal/plans")
                cursorShape: Qt.PointingHandCursor
                onClicked: Router.push("/personal/plans")
            }
        }
    }
    // qmllint enable unqualified

    // Watches the pointer without taking it from the pages.
    WheelHandler {
        target: null
        onWheel: if (root.pager) root.pager.startAutoPlay(25000)
    }
    TapHandler {
        target: null
        grabPermissions: PointerHandler.CanTakeOverFromAnything | PointerHandler.ApprovesTakeOverByAnything
        onPressedChanged: {
            if (!root.pager)
                return
            if (pressed)
                root.pager.stopAutoPlay()
            else
                root.pager.startAutoPlay(25000)
        }
        onCanceled: if (root.pager) root.pager.startAutoPlay(25000)
    }
}
