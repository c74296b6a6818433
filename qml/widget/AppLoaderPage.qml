import QtQuick
import QtQuick.Controls
import Kivo

// The frame of a screen whose content comes from one load: a pinned title bar (leading control,
// title, actions, and a refresh button while refreshable and not loading) over a list that shows
// the loader view. load(force) returns a PendingValue; retry reloads without forcing, refresh forces.
RoutePage {
    id: page
    property var load: function (force) { return null }
    property Component delegate
    property bool refreshable: false
    property Component leading: null
    property Component floatingButton: null
    default property alias actions: titleBar.actions

    property var current: null
    property bool loading: false
    readonly property alias loaderView: loaderView

    function _load(force) {
        if (refreshable)
            loading = true
        current = load.call(page, force)
        if (!current || current.finished)
            loading = false
    }
    function update(force) {
        _load(force === true)
    }

    Connections {
        target: page.current
        ignoreUnknownSignals: true
        function onChanged() {
            if (page.refreshable && page.current.finished)
                page.loading = false
        }
    }
    Component.onCompleted: _load(page.forceload)

    header: TitleBar {
        id: titleBar
        title: page.title
        leading: page.leading
        canGoBack: page.StackView.index > 0
        RefreshButton {
            visible: page.refreshable && !page.loading
            onClicked: page.update(true)
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        // Can always be pulled, even when the content is short.
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds
        contentWidth: width
        contentHeight: Math.max(loaderView.implicitHeight, height)

        LoaderView {
            id: loaderView
            width: flick.width
            height: Math.max(implicitHeight, flick.height)
            listForm: true
            minHeight: flick.height
            operation: page.current
            delegate: page.delegate
            onRetry: page.update(false)
        }
        ScrollIndicator.vertical: ScrollIndicator {}
    }

    Loader {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacingXLarge
        active: page.floatingButton !== null
        sourceComponent: page.floatingButton
    }
}
