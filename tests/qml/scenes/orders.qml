import QtQuick
import Kivo
import KivoTest
import "qrc:/qml/pages"
import "../orders_fixture.js" as Fixture
// The orders screen over a real controller and a scripted server. The argument after "--" picks
// the tab: all, paid, paying, cancelled, or empty (no orders at all).
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property string view: argv[argv.length - 1]
    readonly property var tabs: ["all", "paid", "paying", "cancelled"]
    readonly property var fixture: {
        const f = Fixture.demo()
        if (view === "empty")
            f.orders = []
        return f
    }

    OrdersPage {
        anchors.fill: parent
        controller: TestOps.ordersController(scene, scene.fixture)
        tabIndex: Math.max(0, scene.tabs.indexOf(scene.view))
    }
}
