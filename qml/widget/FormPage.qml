import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kivo
import "form_support.js" as Form

// A titled, scrolling form: TextInput fields, an optional note and link, the primary button
// (active while every field is valid) and an optional secondary one. primaryAction returns a
// task resolving to the outcome of FormAction; its notice is shown here.
RoutePage {
    id: page
    default property alias fields: fieldColumn.data
    property Component note: null
    property string linkLabel: ""
    property var linkAction: null
    property string primaryLabel
    property var primaryAction: null
    property string secondaryLabel: ""
    property var secondaryAction: null
    property bool formEnabled: true
    property bool busy: false
    readonly property var inputs: Form.inputsOf(fieldColumn)
    readonly property bool allValid: Form.allValid(inputs)
    property var pageState: ({ alive: true })

    function submit() {
        if (!formEnabled || busy)
            return
        // Also reached from the keyboard while the button is inactive: the messages say why.
        if (!Form.validate(inputs))
            return
        Form.save(inputs)
        busy = true
        Form.run(primaryAction, Messenger, pageState, function () { page.busy = false })
    }

    header: TitleBar {
        title: page.title
        canGoBack: page.StackView.index > 0
    }

    Flickable {
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: Math.max(content.implicitHeight + 32, height)
        boundsBehavior: Flickable.DragOverBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: content
            objectName: "formContent"
            width: Math.min(parent.width, 450) // forms keep to the width limit
            x: (parent.width - width) / 2
            y: 8
            spacing: 0
            enabled: page.formEnabled && !page.busy

            ColumnLayout {
                id: fieldColumn
                Layout.fillWidth: true
                spacing: 0
            }
            Loader {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                active: page.note !== null
                visible: active
                sourceComponent: page.note
            }
            Button {
                objectName: "formLink"
                Layout.leftMargin: 8
                visible: page.linkLabel.length > 0
                flat: true
                text: page.linkLabel
                font.pixelSize: 14
                font.underline: true
                font.capitalization: Font.MixedCase
                Material.foreground: Theme.primary
                onClicked: if (typeof page.linkAction === "function") page.linkAction()
            }
            AppButton {
                id: primary
                objectName: "primaryButton"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 16
                text: page.busy ? "" : page.primaryLabel
                clickAction: page.formEnabled && !page.busy && page.allValid ? page.submit : null
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    running: page.busy
                    visible: running
                }
            }
            AppButton {
                objectName: "secondaryButton"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 12
                visible: page.secondaryLabel.length > 0
                outlined: true
                text: page.secondaryLabel
                clickAction: typeof page.secondaryAction === "function" ? page.secondaryAction : null
            }
        }
    }

    Component.onCompleted: {
        Form.chain(inputs, submit)
        if (formEnabled)
            Form.focusFirst(inputs)
    }
    Component.onDestruction: pageState.alive = false
}
