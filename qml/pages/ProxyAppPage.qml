import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo
import "../widget"
import "widget"

// Which applications go through the proxy. Leaving after a change saves the list (and renews a
// live connection) before the screen goes.
AppLoaderPage {
    id: page
    objectName: "proxyAppPage"
    title: "分應用代理"
    required property var controller
    readonly property var applications: controller ? controller.applications : []
    readonly property bool leaving: controller ? controller.leaving : false
    // By the controller's header box: empty, checked, indeterminate.
    readonly property var boxIcons: ["check_box_outline_blank", "check_box", "indeterminate_check_box"]

    load: function (force) { return page.controller ? page.controller.load() : null }

    // Every back request goes through the controller, which saves first.
    guardsBack: controller !== null
    onBackRequested: page.controller.requestLeave()

    // qmllint disable unqualified
    delegate: Component {
        Column {
            objectName: "appList"
            ItemDelegate {
                id: header
                objectName: "allRow"
                width: parent.width
                leftPadding: 20
                rightPadding: Theme.spacingLarge
                onClicked: page.controller.changeAllFilter()
                contentItem: RowLayout {
                    spacing: Theme.spacingLarge
                    AppLabel {
                        objectName: "allText"
                        Layout.fillWidth: true
                        text: page.controller ? page.controller.headerText : ""
                        font.pixelSize: Theme.fontBodyLarge
                        font.bold: true
                        color: Theme.onSurface
                    }
                    Icon {
                        objectName: "allBox"
                        readonly property int box: page.controller ? page.controller.headerBox : 0
                        name: page.boxIcons[box]
                        size: 24
                        color: box === 0 ? Theme.onSurfaceVariant : Theme.primary
                    }
                }
            }
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.outlineVariant
            }
            Repeater {
                model: page.applications
                ProxyAppRow {
                    required property var modelData
                    required property int index
                    objectName: "appRow_" + index
                    name: modelData.name
                    iconSource: modelData.icon
                    proxied: !modelData.selected
                    onClicked: page.controller.switchFilter(index)
                }
            }
            EmptyView {
                width: parent.width
                visible: page.applications.length === 0
                noun: "應用"
            }
        }
    }
    // qmllint enable unqualified

    // The saving and renewal before the screen goes.
    Rectangle {
        objectName: "leavingView"
        parent: page.contentItem
        anchors.fill: parent
        z: 10
        visible: page.leaving
        color: Theme.background
        WaveDots { anchors.centerIn: parent }
        MouseArea { anchors.fill: parent }
    }
}
