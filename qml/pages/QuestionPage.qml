import QtQuick
import QtQuick.Controls
import Kivo
import "../widget"

// The frequent questions as an accordion: one answer open at a time, the first at the start.
AppLoaderPage {
    id: page
    objectName: "questionPage"
    title: "常見問題"
    required property QuestionsController controller
    // The entry whose answer is open; -1 when all are closed.
    property int openIndex: 0

    readonly property int animationMs: 200

    load: function (force) { return page.controller ? page.controller.load(force) : null }

    function toggle(index) {
        openIndex = openIndex === index ? -1 : index
    }

    // qmllint disable unqualified
    delegate: Component {
        WidthLimit {
            id: limit
            property var value: []
            width: parent ? parent.width : 0
            implicitHeight: questions.implicitHeight
            // Up and down move between the headers; space or enter opens one.
            function focusHeader(i) {
                const target = repeater.itemAt(i)
                if (target)
                    target.children[0].forceActiveFocus(Qt.TabFocusReason) // its header
            }
            Column {
                id: questions
                objectName: "questions"
                width: parent.width
                Repeater {
                    id: repeater
                    model: limit.value
                    delegate: Column {
                        id: entry
                        required property var modelData
                        required property int index
                        readonly property bool open: page.openIndex === index
                        objectName: "question" + index
                        width: questions.width

                        ItemDelegate {
                            id: header
                            objectName: "header"
                            width: parent.width
                            leftPadding: Theme.spacingLarge
                            rightPadding: Theme.spacingLarge
                            Accessible.role: Accessible.Button
                            Accessible.name: entry.modelData.line
                            onClicked: page.toggle(entry.index)
                            Keys.onDownPressed: limit.focusHeader(entry.index + 1)
                            Keys.onUpPressed: limit.focusHeader(entry.index - 1)
                            contentItem: Row {
                                spacing: 8
                                AppLabel {
                                    objectName: "line"
                                    width: parent.width - 32 // the arrow and the spacing
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: entry.modelData.line
                                    wrapMode: Text.Wrap
                                    font.pixelSize: Theme.fontTitleSmall
                                    font.weight: Font.Medium
                                    color: Theme.onSurface
                                }
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "chevron_right"
                                    size: 24
                                    color: Theme.onSurfaceVariant
                                    rotation: entry.open ? 90 : 0
                                    Behavior on rotation { NumberAnimation { duration: page.animationMs } }
                                }
                            }
                        }
                        Item {
                            objectName: "body"
                            width: parent.width
                            height: entry.open ? answer.implicitHeight : 0
                            visible: height > 0
                            clip: true
                            Behavior on height { NumberAnimation { duration: page.animationMs; easing.type: Easing.InOutQuad } }
                            AppLabel {
                                id: answer
                                objectName: "answer"
                                width: parent.width
                                leftPadding: Theme.spacingLarge
                                rightPadding: Theme.spacingLarge
                                topPadding: Theme.spacingXLarge
                                bottomPadding: Theme.spacingXLarge
                                text: entry.modelData.answer
                                wrapMode: Text.Wrap
                                font.pixelSize: Theme.fontBody
                                color: Theme.onSurfaceVariant
                            }
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
