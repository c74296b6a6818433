import QtQuick
import QtQuick.Controls
import Kivo
import "../widget"
import "widget"

// The custom smart-proxy rules. A tap edits a rule, a long press starts the selection mode in
// which the selected rules can be deleted.
AppLoaderPage {
    id: page
    objectName: "smartUrlPage"
    title: "智能代理自定義規則"
    required property var controller
    readonly property var rules: controller ? controller.rules : []
    readonly property bool selecting: controller ? controller.selecting : false
    readonly property var selected: controller ? controller.selected : []

    load: function (force) { return page.controller ? page.controller.load() : null }

    leading: selecting ? closeSelection : null
    // A back request in the selection mode ends the selection, as the close button does.
    guardsBack: selecting
    onBackRequested: page.controller.endSelection()
    // qmllint disable unqualified
    Component {
        id: closeSelection
        IconButton {
            objectName: "closeSelectionButton"
            iconName: "close"
            onClicked: page.controller.endSelection()
        }
    }
    // qmllint enable unqualified

    IconButton {
        objectName: "helpButton"
        visible: !page.selecting
        iconName: "help"
        iconSize: 22
        onClicked: help.open()
    }
    IconButton {
        objectName: "deleteButton"
        visible: page.selecting
        iconName: "delete"
        onClicked: page.controller.confirmDelete()
    }

    floatingButton: selecting ? null : editButton
    Component {
        id: editButton
        AbstractButton {
            id: newRule
            objectName: "newRuleButton"
            implicitWidth: 56
            implicitHeight: 56
            onClicked: Router.push("/settings/smart_url/edit")
            background: Rectangle {
                radius: 16
                color: newRule.pressed ? Qt.darker(Theme.primaryContainer, 1.08) : Theme.primaryContainer
            }
            contentItem: Item {
                Icon { anchors.centerIn: parent; name: "add"; size: 24; color: Theme.onPrimaryContainer }
            }
        }
    }

    // qmllint disable unqualified
    delegate: Component {
        Item {
            readonly property bool empty: page.rules.length === 0
            // Room below the last card for the floating button.
            implicitHeight: empty ? page.loaderView.minHeight : list.implicitHeight + 96
            EmptyView {
                objectName: "rulesEmpty"
                anchors.centerIn: parent
                visible: parent.empty
                noun: "自定義規則"
            }
            WidthLimit {
                width: parent.width
                maxWidth: 720
                Column {
                    id: list
                    x: 16
                    y: 8
                    width: parent.width - 32
                    spacing: 10
                    Repeater {
                        model: page.rules
                        SmartUrlCard {
                            required property var modelData
                            required property int index
                            objectName: "ruleCard_" + index
                            width: list.width
                            domain: modelData.domain
                            strategy: modelData.strategy
                            selecting: page.selecting
                            selected: page.selected.indexOf(index) >= 0
                            onClicked: page.selecting ? page.controller.toggleSelected(index)
                                                      : Router.push("/settings/smart_url/edit", {}, {"index": index})
                            onPressAndHold: page.controller.startSelection(index)
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified

    SmartUrlHelp { id: help }
}
