import QtQuick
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

    MenuPage {
        id: menu
        width: parent.width * 0.75
        height: parent.height
        controller: page.controller
    }

    Rectangle {
        id: front
        objectName: "connectFrame"
        width: parent.width
        height: parent.height
        x: page.drawerOpen ? parent.width * 0.75 : 0
        radius: x > 0 ? 16 : 0
        color: Theme.background
        clip: true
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
