import QtQuick
import Kivo
// The about page through its route, with the page's own update checker.
Item {
    anchors.fill: parent
    Component.onCompleted: Router.push("/about")
}
