import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo
import "form_support.js" as Form

// What the form pages share: the title bar over a scrolling column, centred and at most 450
// wide, that is inactive while the primary action runs. submitInputs validates and saves the
// given fields, then runs primaryAction (a task resolving to a FormAction outcome) and shows
// its notice.
RoutePage {
    id: page
    default property alias content: content.data
    property string primaryLabel
    property var primaryAction: null
    property bool contentEnabled: true
    property bool busy: false
    property var pageState: ({ alive: true })

    function submitInputs(list) {
        // Also reached from the keyboard while the button is inactive: the messages say why.
        if (!Form.validate(list))
            return
        Form.save(list)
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
            enabled: page.contentEnabled && !page.busy
        }
    }

    Component.onDestruction: pageState.alive = false
}
