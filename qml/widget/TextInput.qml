import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kivo

// A labelled, outlined single-line input. The validator (text -> message, empty when valid)
// shows its message only when the form validates; saved(text) runs when the form is saved.
Item {
    id: root
    // False leaves the field out of its form (hidden, not validated, not saved).
    property bool present: true
    readonly property bool isTextInput: present
    property string label
    property string hint
    property string initialValue: ""
    property int maxLength: 32767
    property bool password: false
    property bool autoFocus: false
    property bool inputEnabled: true
    property bool lastOfGroup: true // the keyboard action: "done" when last, else "next"
    property var validator: null
    property bool revealed: false
    property string errorText: ""
    property alias text: field.text
    readonly property alias field: field
    visible: present

    signal saved(string text)
    signal edited(string text)
    signal done()
    signal next()

    function messageFor(text) {
        return typeof validator === "function" ? (validator.call(root, text) || "") : ""
    }
    readonly property bool valid: messageFor(field.text) === ""
    function validate() {
        errorText = messageFor(field.text)
        return errorText === ""
    }
    function save() { saved(field.text) }
    function takeFocus() { field.forceActiveFocus() }

    Layout.fillWidth: true
    implicitWidth: 320
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Theme.spacingLarge
        spacing: Theme.spacingXSmall

        TextField {
            id: field
            objectName: "field"
            Layout.fillWidth: true
            text: root.initialValue
            placeholderText: root.hint
            maximumLength: root.maxLength
            enabled: root.inputEnabled
            echoMode: root.password && !root.revealed ? TextField.Password : TextField.Normal
            inputMethodHints: root.password ? Qt.ImhNoPredictiveText | Qt.ImhSensitiveData : Qt.ImhNone
            font.pixelSize: Theme.fontTitleSmall
            color: enabled ? Theme.onSurface : Theme.disabledContent
            placeholderTextColor: Theme.onSurfaceVariant
            leftPadding: 14
            rightPadding: root.password ? 48 : 14
            topPadding: Theme.spacingLarge
            bottomPadding: Theme.spacingLarge
            onTextEdited: root.edited(text)
            Keys.onReturnPressed: root.lastOfGroup ? root.done() : root.next()
            Keys.onEnterPressed: root.lastOfGroup ? root.done() : root.next()
            background: Rectangle { // qmllint disable deferred-property-id
                radius: 4
                color: "transparent"
                border.width: field.activeFocus ? 2 : 1
                border.color: root.errorText.length > 0 ? Theme.error
                            : field.activeFocus ? Theme.primary
                            : field.enabled ? Theme.outline
                            : Theme.disabledContainer
                // The label sits in the outline.
                Rectangle {
                    x: 10
                    y: -height / 2
                    width: labelText.implicitWidth + 8
                    height: labelText.implicitHeight
                    color: Theme.background
                    visible: root.label.length > 0
                    AppLabel {
                        id: labelText
                        anchors.centerIn: parent
                        text: root.label
                        font.pixelSize: Theme.fontLabel
                        color: root.errorText.length > 0 ? Theme.error
                             : field.activeFocus ? Theme.primary : Theme.onSurfaceVariant
                    }
                }
            }

            IconButton {
                objectName: "revealButton"
                visible: root.password
                anchors.right: parent.right
                anchors.rightMargin: Theme.spacingXSmall
                anchors.verticalCenter: parent.verticalCenter
                focusPolicy: Qt.NoFocus
                activeFocusOnTab: false
                iconName: root.revealed ? "eye" : "eye_off"
                iconColor: Theme.onSurfaceVariant
                onClicked: root.revealed = !root.revealed
            }
        }
        AppLabel {
            objectName: "errorText"
            Layout.fillWidth: true
            Layout.leftMargin: 14
            visible: root.errorText.length > 0
            text: root.errorText
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontLabel
            color: Theme.error
        }
    }
    Component.onCompleted: if (autoFocus) field.forceActiveFocus()
}
