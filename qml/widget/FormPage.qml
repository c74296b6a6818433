import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kivo
import "form_support.js" as Form

// A titled, scrolling form: TextInput fields, an optional note and link, the primary button
// (active while every field is valid) and an optional secondary one. primaryAction returns a
// task resolving to the outcome of FormAction; its notice is shown here.
FormFrame {
    id: page
    default property alias fields: fieldColumn.data
    property Component note: null
    property string linkLabel: ""
    property var linkAction: null
    property string secondaryLabel: ""
    property var secondaryAction: null
    property bool formEnabled: true
    readonly property var inputs: Form.inputsOf(fieldColumn)
    readonly property bool allValid: Form.allValid(inputs)

    contentEnabled: formEnabled

    function submit() {
        if (!formEnabled || busy)
            return
        submitInputs(inputs)
    }

    ColumnLayout {
        id: fieldColumn
        Layout.fillWidth: true
        spacing: 0
    }
    Loader {
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spacingLarge
        Layout.rightMargin: Theme.spacingLarge
        active: page.note !== null
        visible: active
        sourceComponent: page.note
    }
    Button {
        objectName: "formLink"
        Layout.leftMargin: Theme.spacingSmall
        visible: page.linkLabel.length > 0
        flat: true
        text: page.linkLabel
        font.pixelSize: Theme.fontBody
        font.underline: true
        font.capitalization: Font.MixedCase
        Material.foreground: Theme.primary
        onClicked: if (typeof page.linkAction === "function") page.linkAction.call(page)
    }
    BusyButton {
        objectName: "primaryButton"
        Layout.topMargin: Theme.spacingLarge
        label: page.primaryLabel
        busy: page.busy
        clickAction: page.formEnabled && !page.busy && page.allValid ? page.submit : null
    }
    AppButton {
        objectName: "secondaryButton"
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spacingLarge
        Layout.rightMargin: Theme.spacingLarge
        Layout.topMargin: Theme.spacingMedium
        visible: page.secondaryLabel.length > 0
        outlined: true
        text: page.secondaryLabel
        clickAction: typeof page.secondaryAction === "function" ? page.secondaryAction : null
    }

    Component.onCompleted: {
        Form.chain(inputs, submit)
        if (formEnabled)
            Form.focusFirst(inputs)
    }
}
