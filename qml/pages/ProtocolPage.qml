import QtQuick
import Kivo
import "../widget"

// A legal document that ships with the program: its sections one below the other.
AppLoaderPage {
    id: page
    objectName: "protocolPage"
    title: controller ? controller.title : ""
    required property ProtocolController controller

    readonly property int titleLargeSize: 22
    readonly property int bodyMediumSize: 14

    load: function (force) { return page.controller ? page.controller.load(force) : null }

    // qmllint disable unqualified
    delegate: Component {
        Item {
            id: document
            property var value: []
            width: parent ? parent.width : 0
            implicitHeight: sections.implicitHeight + 32
            Column {
                id: sections
                objectName: "sections"
                x: 16
                y: 16
                width: parent.width - 32
                Repeater {
                    model: document.value
                    delegate: Column {
                        id: section
                        required property var modelData
                        width: sections.width
                        bottomPadding: 8
                        AppText {
                            objectName: "title"
                            width: parent.width
                            topPadding: 8
                            bottomPadding: 8
                            text: section.modelData.title
                            wrapMode: Text.Wrap
                            font.pixelSize: page.titleLargeSize
                            color: Theme.onSurface
                        }
                        AppText {
                            objectName: "content"
                            width: parent.width
                            text: section.modelData.content
                            wrapMode: Text.Wrap
                            font.pixelSize: page.bodyMediumSize
                            lineHeight: 1.3
                            color: Qt.alpha(Theme.onSurface, 0.7)
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
