import QtQuick
import Kivo

// An alert dialog route (opened by AppAlertDialog).
DialogPopup {
    id: dialog
    objectName: "alertDialog"
    property alias title: body.title
    property alias content: body.content
    property alias contentSource: body.contentSource
    property alias contentProperties: body.contentProperties
    property alias cancelLabel: body.cancelLabel
    property alias okLabel: body.okLabel
    property alias showOk: body.showOk
    property alias contentPadding: body.contentPadding

    onDismissRequested: AppAlertDialog.dismiss(uid)

    contentItem: AlertBody { // qmllint disable deferred-property-id
        id: body
        onCancelPressed: AppAlertDialog.press(dialog.uid, false)
        onOkPressed: AppAlertDialog.press(dialog.uid, true)
    }
}
