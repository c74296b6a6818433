import QtQuick
import Kivo
import "../widget"
import "widget"

// A new custom rule, or the one at the route's index: its strategy and domain.
AppListPage {
    id: page
    objectName: "editSmartUrlPage"
    required property var controller
    required property var rules
    readonly property bool isNew: controller ? controller.isNew : true
    readonly property bool busy: controller ? controller.busy : false
    readonly property int strategy: rules ? rules.editingStrategy : 1
    readonly property alias domainText: domainInput.text
    title: isNew ? "新增自定義規則" : "編輯自定義規則"

    // Forms keep to the width limit.
    WidthLimit {
        width: parent.width
        implicitHeight: form.implicitHeight
        Column {
            id: form
            width: parent.width
            SettingTile {
                objectName: "strategyRow"
                title: "策略"
                value: page.strategy === 0 ? "直連" : "代理"
                valueColor: Theme.outline
                arrow: true
                onActivated: Router.push("/settings/smart_url/edit/strategy")
            }
            TextInput {
                id: domainInput
                objectName: "domainInput"
                width: parent.width
                label: "域名"
                hint: "例如：video.example.com"
                initialValue: page.controller ? page.controller.domain : ""
                // A longer rule from the file shows whole; saving refuses it.
                maxLength: Math.max(32, initialValue.length)
                autoFocus: true
                field.inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                onDone: saveButton.clicked()
            }
            Item {
                width: parent.width
                implicitHeight: saveButton.implicitHeight + 32
                AppButton {
                    id: saveButton
                    objectName: "saveButton"
                    anchors.centerIn: parent
                    fixedWidth: 200
                    text: page.busy ? "" : (page.isNew ? "新增" : "確定")
                    clickAction: () => page.controller.confirm(domainInput.text)
                    WaveDots {
                        anchors.centerIn: parent
                        visible: page.busy
                        dotSize: 20 / 3
                        color: Theme.onPrimary
                    }
                }
            }
        }
    }
}
