import QtQuick
import Kivo
import "../widget"

// A legal document that ships with the program: its sections one below the other.
AppLoaderPage {
    id: page
    objectName: "protocolPage"
    title: controller ? controller.title : ""
    required property ProtocolController controller

    load: function (force) { return page.controller ? page.controller.load(force) : null }

    // qmllint disable unqualified
    delegate: Component {
        Item {
            id: document
            property var value: []
            width: parent ? parent.width : 0
            implicitHeight: sections.implicitHeight + 2 * Theme.spacingLarge
            Column {
                id: sections
                objectName: "sections"
                x: Theme.spacingLarge
                y: Theme.spacingLarge
                width: parent.width - 2 * Theme.spacingLarge
                Repeater {
                    model: document.value
                    delegate: Column {
                        id: section
                        required property var modelData
                        width: sections.width
                        bottomPadding: Theme.spacingSmall
                        AppText {
                            objectName: "title"
                            width: parent.width
                            topPadding: 8
                            bottomPadding: Theme.spacingSmall
                            text: section.modelData.title
                            wrapMode: Text.Wrap
                            font.pixelSize: Theme.fontTitleLarge
                            color: Theme.onSurface
                        }
                        AppText {
                            objectName: "content"
                            width: parent.width
                            text: section.modelData.content
                            wrapMode: Text.Wrap
                            font.pixelSize: Theme.fontBody
                            lineHeight: 1.3
                            color: Theme.alpha(Theme.onSurface, 0.7)
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
