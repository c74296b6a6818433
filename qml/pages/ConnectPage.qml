import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo
import "../widget"
import "widget"

// The main page: banners with the plan summary, the round connect button, the node in use,
// the website sheet and the proxy mode.
Page {
    id: page
    objectName: "connectPage"
    required property ConnectController controller
    required property HomeController home
    required property WebsiteNavigator navigator
    readonly property bool pending: controller ? controller.pending : false
    readonly property bool websiteShown: controller !== null && controller.websiteSwitch
                                         && home !== null && home.websiteEnabled === true
    background: null

    // qmllint disable unqualified
    header: TitleBar {
        leading: Component {
            IconButton {
                objectName: "menuButton"
                iconName: "menu"
                onClicked: if (page.home) page.home.toggleDrawer()
            }
        }
    }
    // qmllint enable unqualified

    LoaderView {
        id: connectView
        objectName: "connectView"
        anchors.fill: parent
        operation: page.controller ? page.controller.future : null
        onRetry: page.controller.updateData()
        // qmllint disable unqualified
        delegate: Item {
            ConnectSwiper {
                objectName: "connectSwiper"
                controller: page.controller
                anchors.top: parent.top
                anchors.topMargin: Theme.spacingXSmall
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width - 48, 520)
                height: Math.min(width / 2.57, Math.max(110, parent.height - bottomColumn.implicitHeight - 56))
            }

            ColumnLayout {
                id: bottomColumn
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 20
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 14

                ConnectButton {
                    objectName: "connectButton"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.bottomMargin: 10
                    state: page.controller ? page.controller.state : 0
                    highSpeed: page.controller ? page.controller.highSpeed : false
                    enabled: !page.pending
                    onTapped: page.controller.tapConnect()
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: Theme.spacingMedium
                    NodeButton {
                        objectName: "nodeButton"
                        node: page.controller ? page.controller.node : null
                        onClicked: Router.push("/nodes")
                    }
                    RoundButton {
                        id: websiteButton
                        objectName: "websiteButton"
                        visible: page.websiteShown
                        enabled: !page.pending
                        implicitWidth: 48
                        implicitHeight: 48
                        flat: true
                        onClicked: Router.pushDialog("websiteSheet", Qt.resolvedUrl("widget/WebsiteSheet.qml"),
                                                     {"connect": page.controller, "navigator": page.navigator})
                        background: Rectangle {
                            radius: width / 2
                            color: websiteButton.down ? Theme.alpha(Theme.primary, 0.12) : "transparent"
                            border.width: 1.5
                            border.color: Theme.primary
                            opacity: websiteButton.enabled ? 1 : 0.4
                        }
                        contentItem: Grid {
                            columns: 3
                            spacing: 3
                            Repeater {
                                model: 9
                                Rectangle { width: 4; height: 4; radius: 1; color: Theme.primary }
                            }
                        }
                    }
                }
                ToolButton {
                    objectName: "modeButton"
                    Layout.alignment: Qt.AlignHCenter
                    onClicked: Router.push("/settings")
                    contentItem: Row {
                        spacing: 6
                        Icon { name: "settings"; size: 18; color: Theme.onSurfaceVariant; anchors.verticalCenter: parent.verticalCenter }
                        AppLabel {
                            text: page.controller ? page.controller.modeLabel : ""
                            font.pixelSize: Theme.fontBody
                            color: Theme.onSurfaceVariant
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }
        // qmllint enable unqualified
    }
}
