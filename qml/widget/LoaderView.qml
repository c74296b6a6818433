import QtQuick
import Kivo

// Content loaded asynchronously: busy dots while the operation runs, the delegate built from its
// value, or the error view with "重試". The delegate's root may declare `property var value`.
// In the list form the busy and error views take the height the list gives (minHeight).
Item {
    id: view
    property var operation: null
    property var initialValue
    property Component delegate
    property bool listForm: false
    property real minHeight: 0
    readonly property alias state: loader
    readonly property alias contentItem: content.item
    signal retry()

    implicitHeight: loader.status === LoaderState.Content
                    ? (content.item ? (content.item as Item).implicitHeight : 0)
                    : Math.max(minHeight, errorView.implicitHeight)

    LoaderState {
        id: loader
        operation: view.operation
        initialValue: view.initialValue
    }

    WaveDots {
        objectName: "busyView"
        anchors.centerIn: parent
        visible: loader.status === LoaderState.Busy
    }
    ErrorView {
        id: errorView
        objectName: "errorView"
        anchors.fill: parent
        visible: loader.status === LoaderState.Error
        text: loader.errorText
        onRetry: view.retry()
    }
    Loader {
        id: content
        width: parent.width
        height: view.listForm && item ? (item as Item).implicitHeight : parent.height
        active: loader.status === LoaderState.Content && view.delegate !== null
        sourceComponent: view.delegate
        onLoaded: if ("value" in item) item.value = Qt.binding(function () { return loader.value })
    }
}
