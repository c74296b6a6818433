import QtQuick
import Kivo
import KivoTest
import "qrc:/qml/pages"
import "../user_plans_fixture.js" as Fixture
// The user plans screen over a real controller and a scripted server. The argument after "--"
// picks the view: demo (PRO with an offer, the free plan), mixed (LITE with two offers, an
// expired plan, an unlimited one waiting), sheet (the upgrade sheet of PRO) or empty.
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property string view: argv[argv.length - 1]
    readonly property var fixture: view === "mixed" ? Fixture.mixed()
                                 : view === "empty" ? { plans: [], offers: {} }
                                 : Fixture.demo()
    readonly property var controller: TestOps.userPlansController(scene, fixture)

    function act() {
        if (view !== "sheet")
            return
        const cards = controller.cards
        if (cards.length > 0 && cards[0].upgrades.length > 0)
            page.openSheet(cards[0].type, cards[0].upgrades[0])
    }
    Connections {
        target: scene.controller
        function onCardsChanged() { Qt.callLater(scene.act) }
    }

    UserPlansPage {
        id: page
        anchors.fill: parent
        controller: scene.controller
    }
}
