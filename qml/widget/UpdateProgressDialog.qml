import QtQuick
import Kivo

// The installer download's dialog route (opened by the update check): modal, not dismissible;
// its one button cancels the running download or closes the finished one.
DialogPopup {
    id: dialog
    objectName: "updateProgressDialog"
    required property InstallerDownload download
    readonly property bool running: download && download.state === InstallerDownload.Running
    dismissible: false

    contentItem: AlertBody {
        title: !dialog.download ? "" : dialog.download.state === InstallerDownload.Done ? "下載完成"
             : dialog.download.state === InstallerDownload.Failed ? "下載失敗" : "正在下載"
        contentSource: "qrc:/qml/widget/UpdateProgressBody.qml"
        contentProperties: ({ download: dialog.download })
        cancelLabel: dialog.running ? "取消" : "關閉"
        showOk: false
        // Without its checker (its screen is gone) the button still closes the dialog.
        onCancelPressed: dialog.download ? dialog.download.press() : Router.closeDialog(dialog.uid)
    }
}
