import QtQuick
import QtTest
import Kivo
import "qrc:/qml/pages"

// Entries and buttons that lead to a screen the client does not have are not shown: the tap
// would show the start-up screen, which replaces the whole stack.
Item {
    id: root
    width: 360
    height: 900

    Component { id: menuPage; MenuPage { anchors.fill: parent } }
    Component { id: loginPage; LoginPage { anchors.fill: parent } }

    TestCase {
        name: "RouteLinks"
        when: windowShown

        function routeOf(link) {
            return link.startsWith("kivo:///") ? link.substring(7).split("?")[0] : ""
        }

        function test_menuEntries() {
            const menu = createTemporaryObject(menuPage, root, {"controller": null})
            const entries = findChild(menu, "menuEntries").children
            let links = 0
            for (let i = 0; i < entries.length; ++i) {
                const entry = entries[i]
                const route = entry.link !== undefined ? routeOf(entry.link) : ""
                if (route === "")
                    continue
                ++links
                compare(entry.visible, Router.knowsRoute(route), entry.label)
            }
            verify(links > 0)
        }

        function test_loginLink() {
            const page = createTemporaryObject(loginPage, root, {"controller": null})
            compare(page.linkLabel === "", !Router.knowsRoute("/forgot"))
        }
    }
}
