import QtQuick
import Kivo

// Shows the dialog routes of the router as popups over the window; a dialog whose page is covered
// by a later page is hidden until that page leaves.
Item {
    id: host
    objectName: "dialogHost"
    property var popups: ({})

    Connections {
        target: Router
        function onDialogOpened(uid, source, properties) {
            const component = Qt.createComponent(source)
            if (component.status !== Component.Ready) {
                console.warn("dialog", source, component.errorString())
                return
            }
            host.popups[uid] = component.createObject(host, properties)
        }
        function onDialogBackRequested(uid) {
            const popup = host.popups[uid]
            if (popup)
                popup.requestBack()
        }
        function onStackChanged() {
            for (const uid in host.popups)
                host.popups[uid].covered = Router.isCovered(Number(uid))
        }
        function onDialogClosed(uid, result) {
            const popup = host.popups[uid]
            delete host.popups[uid]
            if (popup)
                popup.closeFromRoute()
        }
    }
}
