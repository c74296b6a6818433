import QtQuick
import QtQuick.Layouts
import Kivo
import "../widget"
import "widget"

// A new support ticket: its type, a title of at most 32 characters and a description of at
// most 500.
AppListPage {
    id: page
    objectName: "createTicketPage"
    title: "新建問題反饋"
    required property var controller
    property var type: controller && controller.types.length > 0 ? controller.types[0].value : 1
    readonly property bool busy: controller ? controller.busy : false
    readonly property bool canSubmit: controller !== null && !busy && controller.filled(titleField.text)
                                      && controller.filled(contentField.text)

    function submit() {
        if (canSubmit)
            controller.submit(type, titleField.text, contentField.text)
    }

    WidthLimit {
        width: parent.width
        ColumnLayout {
            x: 16
            width: parent.width - 32
            spacing: Theme.spacingSmall

            AppLabel {
                Layout.topMargin: Theme.spacingLarge
                text: "問題類型："
                font.pixelSize: Theme.fontBodyLarge
                color: Theme.onSurface
            }
            SegmentedChoice {
                objectName: "typeChoice"
                Layout.fillWidth: true
                options: page.controller ? page.controller.types : []
                value: page.type
                onPicked: (value) => page.type = value
            }
            AppLabel {
                Layout.topMargin: Theme.spacingMedium
                text: "標題："
                font.pixelSize: Theme.fontBodyLarge
                color: Theme.onSurface
            }
            LimitedField {
                id: titleField
                objectName: "titleField"
                Layout.fillWidth: true
                limit: page.controller ? page.controller.titleLimit : 32
                hint: "請輸入問題標題"
            }
            AppLabel {
                Layout.topMargin: Theme.spacingXSmall
                text: "問題描述："
                font.pixelSize: Theme.fontBodyLarge
                color: Theme.onSurface
            }
            LimitedField {
                id: contentField
                objectName: "contentField"
                Layout.fillWidth: true
                lines: 5
                limit: page.controller ? page.controller.contentLimit : 500
                hint: "請詳細描述您的問題"
            }
            SubmitButton {
                objectName: "submitButton"
                Layout.topMargin: Theme.spacingMedium
                Layout.bottomMargin: Theme.spacingXLarge
                busy: page.busy
                clickAction: page.canSubmit ? page.submit : null
            }
        }
    }
    Component.onCompleted: titleField.takeFocus()
}
