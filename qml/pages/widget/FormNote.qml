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
    readonly property color disabledColor: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.38)
    spacing: 2

    // qmllint disable unqualified
    Repeater {
        model: note.sections
        ColumnLayout {
            required property var modelData
            required property int index
            Layout.fillWidth: true
            Layout.topMargin: index > 0 ? 8 : 0
            spacing: 2
            AppLabel {
                objectName: "noteHeading"
                Layout.fillWidth: true
                text: modelData.heading
                font.pixelSize: 12
                color: Theme.onSurface
            }
            Repeater {
                model: modelData.lines
                AppLabel {
                    required property string modelData
                    objectName: "noteLine"
                    Layout.fillWidth: true
                    text: modelData
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: note.disabledColor
                }
            }
        }
    }
    // qmllint enable unqualified
}
