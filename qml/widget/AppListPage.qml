import QtQuick
import QtQuick.Controls
import Kivo

// A plain list page: the pinned title bar and the sections in one vertical scroll that can
// always be dragged.
RoutePage {
    id: page
    default property alias sections: column.data
    spacing: 0 // between the sections (the control's own spacing)

    header: TitleBar {
        title: page.title
        canGoBack: page.StackView.index > 0
    }

    Flickable {
        anchors.fill: parent
        clip: true
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds
        contentWidth: width
        contentHeight: Math.max(column.implicitHeight, height)
        Column {
            id: column
            width: parent.width
            spacing: page.spacing
        }
        ScrollIndicator.vertical: ScrollIndicator {}
    }
}
