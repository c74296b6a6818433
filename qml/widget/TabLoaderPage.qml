import QtQuick
import QtQuick.Controls // qmllint disable unused-imports
import QtQuick.Layouts
import Kivo

// The frame of a screen whose loaded content is split into tabs. Each view in `views` may declare
// `property var value` (the loaded value) and `property var page` (this page, for page.update()).
// The route argument forceload forces the first load; retry and refresh both force a reload; the
// tab selection survives reloads.
RoutePage {
    id: page
    property var tabLabels: []
    property var load: function (force) { return null }
    property list<Component> views
    property Component floatingButton: null

    property var current: null
    property bool loading: false
    property int tabIndex: 0
    readonly property alias loaderView: loaderView

    function _load(force) {
        show(load.call(page, force))
    }
    // Shows a load, also one its controller started by itself.
    function show(operation) {
        loading = true
        current = operation
        if (!current || current.finished)
            loading = false
    }
    function update(force) {
        _load(force === undefined ? true : force)
    }

    Connections {
        target: page.current
        ignoreUnknownSignals: true
        function onChanged() {
            if (page.current.finished)
                page.loading = false
        }
    }
    Component.onCompleted: _load(page.forceload)

    header: TitleBar {
        title: page.title
        canGoBack: page.StackView.index > 0
        RefreshButton {
            visible: !page.loading
            onClicked: page.update(true)
        }
    }

    LoaderView {
        id: loaderView
        anchors.fill: parent
        operation: page.current
        onRetry: page.update()
        // qmllint disable unqualified
        delegate: ColumnLayout {
            property var value
            spacing: 0
            TabStrip {
                id: tabs
                objectName: "tabs"
                Layout.fillWidth: true
                labels: page.tabLabels
                fontSize: Theme.fontBodyLarge
                currentIndex: page.tabIndex
                onCurrentIndexChanged: page.tabIndex = currentIndex
            }
            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: page.tabIndex
                Repeater {
                    model: page.views.length
                    Loader {
                        id: tabView
                        required property int index
                        sourceComponent: page.views[index]
                        onLoaded: {
                            if ("page" in item)
                                item.page = page
                            if ("value" in item)
                                item.value = Qt.binding(function () { return loaderView.state.value })
                        }
                    }
                }
            }
        }
        // qmllint enable unqualified
    }

    Loader {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacingXLarge
        active: page.floatingButton !== null && !page.loading
        sourceComponent: page.floatingButton
    }
}
