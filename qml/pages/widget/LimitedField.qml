import QtQuick
import "../../widget"
import QtQuick.Controls
import QtQuick.Layouts
import Kivo

// A text field that takes at most `limit` characters, with the count under it ("n/limit").
// Committed text beyond the limit gives way where it was inserted (never half a character);
// text still being composed by an input method is left alone and already counted.
ColumnLayout {
    id: root
    property int limit: 32
    property string hint
    property int lines: 1 // more than one: a wrapping area that tall
    // The text input itself (inside its scroll view when it has several lines).
    readonly property var field: editorOf(loader.item)
    readonly property string text: field ? field.text : ""
    readonly property int count: field ? TextLimit.length(field.text) + TextLimit.length(field.preeditText) : 0
    property string _accepted: ""

    spacing: Theme.spacingXSmall

    function editorOf(item) { return item ? (item.editor || item) : null }
    function cap() {
        if (!field || field.preeditText !== "")
            return
        if (TextLimit.length(field.text) <= limit) {
            _accepted = field.text
            return
        }
        const fitted = TextLimit.fitted(_accepted, field.text, limit)
        _accepted = fitted.text
        field.text = fitted.text
        field.cursorPosition = fitted.cursor
    }
    function takeFocus() { if (field) field.forceActiveFocus() }

    Connections {
        target: root.field
        function onTextChanged() { root.cap() }
        function onPreeditTextChanged() { root.cap() }
    }

    Loader {
        id: loader
        Layout.fillWidth: true
        Layout.preferredHeight: item ? (item as Item).implicitHeight : 0
        sourceComponent: root.lines > 1 ? area : line
    }
    AppLabel {
        objectName: "counter"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignRight
        text: root.count + "/" + root.limit
        font.pixelSize: Theme.fontLabel
        color: root.count > root.limit ? Theme.error : Theme.onSurfaceVariant
    }

    // qmllint disable unqualified
    Component {
        id: line
        TextField {
            objectName: "field"
            placeholderText: root.hint
            placeholderTextColor: Theme.onSurfaceVariant
            font.pixelSize: Theme.fontBodyLarge
            color: Theme.onSurface
            selectByMouse: true
            leftPadding: Theme.spacingMedium
            rightPadding: Theme.spacingMedium
            background: Rectangle {
                radius: 4
                color: "transparent"
                border.width: parent.activeFocus ? 2 : 1
                border.color: parent.activeFocus ? Theme.primary : Theme.outline
            }
        }
    }
    Component {
        id: area
        ScrollView {
            readonly property Item editor: input
            implicitHeight: input.font.pixelSize * 1.5 * root.lines + input.topPadding + input.bottomPadding
            clip: true
            background: Rectangle {
                radius: 4
                color: "transparent"
                border.width: input.activeFocus ? 2 : 1
                border.color: input.activeFocus ? Theme.primary : Theme.outline
            }
            TextArea {
                id: input
                objectName: "field"
                placeholderText: root.hint
                placeholderTextColor: Theme.onSurfaceVariant
                font.pixelSize: Theme.fontBodyLarge
                color: Theme.onSurface
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                leftPadding: Theme.spacingMedium
                rightPadding: Theme.spacingMedium
                topPadding: Theme.spacingMedium
                bottomPadding: Theme.spacingMedium
                background: null
            }
        }
    }
    // qmllint enable unqualified
}
