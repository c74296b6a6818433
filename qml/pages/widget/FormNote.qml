import QtQuick
import "../../widget"
import QtQuick.Layouts
import Kivo

// The explanatory note under a code form: headings in the text colour, their lines in the
// disabled colour, all at size 12. sections: [{heading, lines: [..]}].
ColumnLayout {
    id: note
    property var sections: []
    // Stand-in until the theme has the disabled role.
    spacing: Theme.spacingXXSmall

    // qmllint disable unqualified
    Repeater {
        model: note.sections
        ColumnLayout {
            required property var modelData
            required property int index
            Layout.fillWidth: true
            Layout.topMargin: index > 0 ? 8 : 0
            spacing: Theme.spacingXXSmall
            AppLabel {
                objectName: "noteHeading"
                Layout.fillWidth: true
                text: modelData.heading
                font.pixelSize: Theme.fontLabel
                color: Theme.onSurface
            }
            Repeater {
                model: modelData.lines
                // A line too long for the width breaks after a comma, keeping its clauses whole
                // where they fit, rather than wherever the last character falls.
                Flow {
                    id: line
                    required property string modelData
                    readonly property string text: modelData
                    objectName: "noteLine"
                    Layout.fillWidth: true
                    Repeater {
                        model: line.text.replace(/，/g, "，\n").split("\n")
                        AppLabel {
                            required property string modelData
                            width: Math.min(implicitWidth, line.width)
                            text: modelData
                            wrapMode: Text.Wrap
                            font.pixelSize: Theme.fontLabel
                            color: Theme.disabledContent
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
