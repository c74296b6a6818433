import QtQuick
import QtQuick.Controls // qmllint disable unused-imports

// A page with a title bar (with actions at its right) and one body; the body keeps its place
// when an on-screen keyboard appears.
RoutePage {
    id: page
    default property alias body: bodyBox.data
    property alias actions: titleBar.actions

    header: TitleBar {
        id: titleBar
        title: page.title
        canGoBack: page.StackView.index > 0
    }
    Item {
        id: bodyBox
        anchors.fill: parent
    }
}
