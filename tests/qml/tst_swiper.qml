import QtQuick
import QtTest
import Kivo
import "qrc:/qml/widget"

Item {
    id: root
    width: 600
    height: 700

    Component {
        id: guide
        Guide {
            width: 400
            height: 600
            items: [ { image: "qrc:/assets/images/guide_1.png", caption: "一鍵連線 操作簡單" },
                     { image: "qrc:/assets/images/guide_2.png", caption: "多平台設備可同時使用" },
                     { image: "qrc:/assets/images/guide_3.png", caption: "高品質全球加速" } ]
        }
    }
    Component {
        id: swiper
        Swiper {
            width: 300
            height: 200
            delegate: Rectangle { color: "green" }
        }
    }
    Component { id: controller; SwiperController {} }
    Component { id: arches; ThreeArchedCircle { period: 200 } }
    Component { id: ring; DualCircularProgressIndicator { period: 200 } }
    Component { id: scrollText; ScrollText { width: 120 } }
    Component { id: signalSpy; SignalSpy {} }

    TestCase {
        name: "Swiper"
        when: windowShown

        function test_guideTapsThroughToTheLast() {
            const g = createTemporaryObject(guide, root)
            const last = createTemporaryObject(signalSpy, root, { target: g, signalName: "last" })
            compare(g.swiper.currentIndex, 0)
            mouseClick(g, g.width / 2, g.height / 3)
            tryCompare(g.swiper, "currentIndex", 1)
            compare(last.count, 0)
            mouseClick(g, g.width / 2, g.height / 3)
            tryCompare(g.swiper, "currentIndex", 2)
            compare(last.count, 1)
            mouseClick(g, g.width / 2, g.height / 3) // no loop: stays on the last page
            wait(600)
            compare(g.swiper.currentIndex, 2)
            verify(findChild(g, "indicator").visible)
        }

        function test_loopingWrapsBothWays() {
            const s = createTemporaryObject(swiper, root, { model: 3, loop: true })
            for (let i = 0; i < 3; ++i) {
                s.controller.gotoNext(0)
                tryCompare(s, "currentIndex", (i + 1) % 3)
            }
            s.controller.page = s.controller.page - 2 // dragged two pages back
            compare(s.currentIndex, 1)
        }

        function test_indicatorOnlyWithSeveralPages() {
            const s = createTemporaryObject(swiper, root, { model: 1 })
            verify(!findChild(s, "indicator").visible)
        }

        function test_aspectRatioFits() {
            const s = createTemporaryObject(swiper, root, { model: 1, aspectRatio: 2 })
            compare(s.view.width, 300)
            compare(s.view.height, 150)
        }

        function test_removedCarouselStopsItsAutoPlay() {
            const c = createTemporaryObject(controller, root)
            const s = swiper.createObject(root, { model: 3, loop: true, autoPlayInterval: 50, controller: c })
            verify(c.autoPlaying)
            s.destroy()
            tryCompare(c, "autoPlaying", false)
        }

        function test_indicatorsStop() {
            const a = createTemporaryObject(arches, root, { running: true })
            verify(a.animating)
            a.running = false
            verify(a.animating) // the current period plays to its end
            tryCompare(a, "animating", false, 1000)
            const r = createTemporaryObject(ring, root, { running: true })
            verify(r.animating)
            r.running = false
            compare(r.animating, false)
        }

        function test_ringRestartsNearTheEnd() {
            const r = createTemporaryObject(ring, root, { running: false })
            r.u = 0.9 // v = 0.99
            r.running = true
            verify(r.u < 0.2)
            r.running = false
            r.u = 0.5
            r.running = true
            verify(r.u >= 0.5)
        }

        function test_scrollTextOnlyWhenTooLong_data() {
            return [ { tag: "short", text: "香港", scrolls: false },
                     { tag: "long", text: "香港 01 高速 Netflix 專線 IPLC 節點", scrolls: true } ]
        }
        function test_scrollTextOnlyWhenTooLong(data) {
            const t = createTemporaryObject(scrollText, root, { text: data.text })
            wait(50)
            compare(t.scrolling, data.scrolls)
        }
    }
}
