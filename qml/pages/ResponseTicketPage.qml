import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo
import "../widget"
import "widget"

// A reply to one ticket, of at most 500 characters.
AppListPage {
    id: page
    objectName: "responseTicketPage"
    title: "留言"
    property var controller: Registry.get("ResponseTicketController")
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
            spacing: 8
            LimitedField {
                id: replyField
                objectName: "replyField"
                Layout.topMargin: 16
                Layout.fillWidth: true
                lines: 5
                limit: page.controller ? page.controller.limit : 500
                hint: "請輸入您的留言信息"
            }
            SubmitButton {
                objectName: "submitButton"
                Layout.topMargin: 12
                Layout.bottomMargin: 24
                busy: page.busy
                clickAction: page.canSubmit ? page.submit : null
            }
        }
    }
    Component.onCompleted: replyField.takeFocus()
}
