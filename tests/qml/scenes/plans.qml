import QtQuick
import Kivo
import KivoTest
import "qrc:/qml/pages"
import "../plans_fixture.js" as Fixture
// The plans screen over a real controller and a scripted server. The argument after "--" picks
// the view: tabs, one_tab, empty, compare, sheet, sheet_none or coupons.
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property string view: argv[argv.length - 1]
    readonly property var fixture: {
        const f = Fixture.demo()
        f.compared = view !== "compare"
        if (view === "one_tab")
            f.plans = f.plans.filter(p => p.type === 2)
        if (view === "empty")
            f.plans = []
        if (view === "sheet_none")
            f.coupons = []
        return f
    }
    readonly property var controller: TestOps.plansController(scene, fixture)

    function act() {
        if (view !== "sheet" && view !== "sheet_none")
            return
        const all = controller.plans
        for (let i = 0; i < all.length; ++i) {
            if (all[i].id === 6)
                plans.openSheet(all[i])
        }
    }
    Connections {
        target: scene.controller
        function onRankedCouponsChanged() { Qt.callLater(scene.act) }
    }

    PlansPage {
        id: plans
        anchors.fill: parent
        visible: scene.view !== "coupons"
        controller: scene.controller
    }
    Loader {
        anchors.fill: parent
        active: scene.view === "coupons" && scene.controller.plans.length > 0
        sourceComponent: SelectCouponPage {
            controller: scene.controller
            args: ({"plan_id": 6, "coupon_idx": 0})
        }
    }
}
