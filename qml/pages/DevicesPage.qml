import QtQuick
import Kivo
import "../widget"
import "widget"

// The devices signed in to the account; another one is signed out by deleting it.
AppLoaderPage {
    id: page
    objectName: "devicesPage"
    required property DevicesController controller
    title: "設備"
    refreshable: true
    load: function (force) { return page.controller ? page.controller.load(force) : null }

    // qmllint disable unqualified
    delegate: Component {
        Item {
            readonly property var devices: page.controller ? page.controller.devices : []
            implicitHeight: devices.length > 0 ? list.implicitHeight + 24 : 320
            WidthLimit {
                anchors.fill: parent
                visible: parent.devices.length > 0
                Column {
                    id: list
                    y: Theme.spacingMedium
                    width: parent.width
                    spacing: Theme.spacingMedium
                    Repeater {
                        model: page.controller ? page.controller.devices : []
                        DeviceCard {
                            required property var modelData
                            objectName: "deviceCard_" + modelData.id
                            x: 16
                            width: parent ? parent.width - 32 : 0
                            device: modelData
                            controller: page.controller
                        }
                    }
                }
            }
            EmptyView {
                anchors.fill: parent
                visible: parent.devices.length === 0
                noun: "設備"
            }
        }
    }
    // qmllint enable unqualified
}
