import QtQuick
import Qt5Compat.GraphicalEffects
import Kivo
import "../widget"

// The signed-in resting place: the connect screen over the side menu, which it uncovers by
// sliding to the right.
RoutePage {
    id: page
    objectName: "homePage"
    required property HomeController controller
    required property ConnectController connect
    required property WebsiteNavigator navigator
    readonly property bool drawerOpen: controller ? controller.drawerOpen : false

    // What the rounded corners of the slid connect screen show.
    Rectangle {
        anchors.fill: parent
        color: menu.color
    }
    // Three quarters of a narrow window; on a wide one no wider than a phone, so that its rows
    // do not stretch across the window.
    MenuPage {
        id: menu
        width: Math.min(parent.width * 0.75, 360)
        height: parent.height
        controller: page.controller
    }

    Rectangle {
        id: frontShape
        visible: false
        width: front.width
        height: front.height
        radius: front.radius
    }
    Rectangle {
        id: front
        objectName: "connectFrame"
        width: parent.width
        height: parent.height
        x: page.drawerOpen ? menu.width : 0
        radius: x > 0 ? 16 : 0
        color: Theme.background
        // A Rectangle's clip is square: the rounded corners must cut the page inside too.
        layer.enabled: radius > 0
        layer.effect: OpacityMask { maskSource: frontShape } // qmllint disable unqualified
        Behavior on x { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

        ConnectPage {
            id: connectScreen
            objectName: "connectScreen"
            anchors.fill: parent
            controller: page.connect
            home: page.controller
            navigator: page.navigator
        }
        // While the menu is open a tap on the connect screen only closes the menu.
        MouseArea {
            anchors.fill: parent
            visible: page.drawerOpen
            onClicked: page.controller.drawerOpen = false
        }
    }
}
