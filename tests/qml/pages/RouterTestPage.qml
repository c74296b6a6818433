import QtQuick
import "qrc:/qml/widget"

// A plain screen for the navigation tests: its title bar and its route name as the title.
AppPage {
    objectName: "routerTestPage"
    title: routeName
}
