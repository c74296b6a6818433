import QtQuick
import QtQuick.Layouts
import Kivo
import "form_support.js" as Form

// A form that needs an e-mailed verification code: the fields above the code, the code fields,
// a help paragraph ending in the send link with its resend countdown, and the primary button.
// primaryAction and sendCodeAction return tasks resolving to a FormAction outcome.
FormFrame {
    id: page
    default property alias fields: upperColumn.data
    property alias codeFields: codeColumn.data
    property var sendCodeAction: null
    property string sendLabel: "發送驗證碼"
    property string resendLabel: "再次發送"
    property var helpText: ["驗證碼沒收到？", "1、可能被您的郵箱攔截，請檢查您的垃圾郵件", "2、點擊這裡 "]
    property int resendSeconds: 60
    property int countdown: 0
    property bool sent: false
    readonly property var inputs: Form.inputsOf(upperColumn)
    readonly property var codeInputs: Form.inputsOf(codeColumn)
    readonly property bool inputsValid: Form.allValid(inputs)
    // True until the first edit of any field, so the button may be active before a code is typed
    // (pressing it then shows the code's message); from then on the code's validators decide.
    property bool edited: false
    readonly property bool codeValid: !edited || Form.allValid(codeInputs)
    readonly property bool sendActive: !busy && countdown <= 0 && inputsValid
    readonly property string sendText: countdown >= 1 ? countdown + "s" : sent ? resendLabel : sendLabel

    function submit() {
        if (!busy)
            submitInputs(inputs.concat(codeInputs))
    }

    function sendCode() {
        if (!sendActive)
            return
        Form.save(inputs.concat(codeInputs))
        sent = true
        countdown = resendSeconds
        ticker.restart()
        if (codeInputs.length > 0)
            codeInputs[0].takeFocus()
        // A message or a failure of the send makes the link available again at once: no code
        // is on its way.
        sendCodeAction().then(function (outcome) {
            if (!pageState.alive || !outcome || !(outcome.notice || outcome.network))
                return
            if (outcome.notice)
                Messenger.show(outcome.notice)
            else
                Messenger.showWithUrl()
            ticker.stop()
            page.countdown = 0
        })
    }

    Timer {
        id: ticker
        interval: 1000
        repeat: true
        onTriggered: {
            page.countdown -= 1
            if (page.countdown <= 0)
                stop()
        }
    }

    ColumnLayout { id: upperColumn; Layout.fillWidth: true; spacing: 0 }
    ColumnLayout { id: codeColumn; Layout.fillWidth: true; spacing: 0 }

    Column {
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spacingLarge
        Layout.rightMargin: Theme.spacingLarge
        spacing: Theme.spacingXXSmall
        AppLabel { text: page.helpText[0]; font.pixelSize: Theme.fontBody; color: Theme.onSurfaceVariant }
        AppLabel { width: parent.width; wrapMode: Text.Wrap; text: page.helpText[1]; font.pixelSize: Theme.fontBody; color: Theme.onSurfaceVariant }
        Row {
            AppLabel { text: page.helpText[2]; font.pixelSize: Theme.fontBody; color: Theme.onSurfaceVariant }
            AppLabel {
                objectName: "sendLink"
                text: page.sendText
                font.pixelSize: Theme.fontBody
                font.underline: true
                color: page.sendActive ? Theme.primary
                     : Theme.disabledContent
                TapHandler { enabled: page.sendActive; onTapped: page.sendCode() }
                HoverHandler { cursorShape: page.sendActive ? Qt.PointingHandCursor : Qt.ArrowCursor }
            }
        }
    }
    BusyButton {
        objectName: "primaryButton"
        Layout.topMargin: Theme.spacingXLarge
        label: page.primaryLabel
        busy: page.busy
        clickAction: !page.busy && page.inputsValid && page.codeValid ? page.submit : null
    }

    Component.onCompleted: {
        for (const input of inputs.concat(codeInputs))
            input.edited.connect(function () { page.edited = true })
        Form.chain(inputs, function () { if (page.codeInputs.length > 0) page.codeInputs[0].takeFocus() })
        Form.chain(codeInputs, submit)
        Form.focusFirst(inputs)
    }
    Component.onDestruction: ticker.stop()
}
