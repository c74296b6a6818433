import QtQuick
import QtQuick.Layouts
import Kivo
import "../widget"
import "widget"

// A reply to one ticket, of at most 500 characters.
AppListPage {
    id: page
    objectName: "responseTicketPage"
    title: "留言"
    required property var controller
    readonly property bool busy: controller ? controller.busy : false
    readonly property bool canSubmit: controller !== null && !busy && controller.filled(replyField.text)

    function submit() {
        if (canSubmit)
            controller.submit(replyField.text)
    }

    WidthLimit {
        width: parent.width
        ColumnLayout {
            x: 16
            width: parent.width - 32
            spacing: Theme.spacingSmall
            LimitedField {
                id: replyField
                objectName: "replyField"
                Layout.topMargin: Theme.spacingLarge
                Layout.fillWidth: true
                lines: 5
                limit: page.controller ? page.controller.limit : 500
                hint: "請輸入您的留言信息"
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
    Component.onCompleted: replyField.takeFocus()
}
