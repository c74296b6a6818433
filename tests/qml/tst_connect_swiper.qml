import QtQuick
import QtTest
import Kivo
import KivoTest
import "qrc:/qml/pages/widget"

// The connect screen's carousel over a real banner feed refreshed every 40 ms.
Item {
    id: root
    width: 600
    height: 400

    QtObject {
        id: stub
        property bool hasPlan: true
        property real dataUsed: 0.5
        property string dataNumber: "5"
        property string dataUnit: "GB"
        property string planName: "PRO"
        signal planChanged()
        function timeLeft() { return { caption: "", number: "3", unit: "天", elapsed: 0.9, live: true } }
        function bannerFeed(owner) { return TestOps.bannerFeed(owner, 40) }
    }
    Component {
        id: carousel
        ConnectSwiper { width: 520; height: 200; controller: stub }
    }

    function banner(id, image) { return { id: id, imageUri: "qrc:/assets/images/" + image, uri: "" } }

    TestCase {
        name: "ConnectSwiper"
        when: windowShown

        function init() {
            TestOps.banners = [banner(1, "guide_1.png"), banner(2, "guide_2.png")]
        }

        function test_unchangedListKeepsThePageChangedOneStartsOver() {
            const s = createTemporaryObject(carousel, root)
            tryVerify(() => s.banners.length === 2)
            const pager = s.pager
            compare(pager.count, 3) // two banners and the plan summary
            pager.gotoNext(0)
            tryCompare(pager, "index", 1)

            const fetched = TestOps.bannerFetches
            tryVerify(() => TestOps.bannerFetches >= fetched + 3)
            verify(s.pager === pager) // not rebuilt
            compare(pager.index, 1)

            TestOps.banners = [banner(1, "guide_1.png"), banner(2, "guide_3.png"), banner(3, "guide_2.png")]
            tryVerify(() => s.pager !== null && s.pager !== pager)
            compare(s.pager.index, 0)
            compare(s.pager.count, 4)
            compare(s.banners[1].imageUri, "qrc:/assets/images/guide_3.png")
        }

        function test_noRefreshOutlivesTheView() {
            const s = carousel.createObject(root)
            const fetched = TestOps.bannerFetches
            tryVerify(() => TestOps.bannerFetches >= fetched + 2)
            s.destroy()
            wait(0)
            const after = TestOps.bannerFetches
            wait(200)
            compare(TestOps.bannerFetches, after)
        }
    }
}
