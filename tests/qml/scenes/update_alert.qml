import QtQuick
import Kivo
// The update alert with long notes (server text with markup, shown as typed); the argument
// after "--" is "normal" or "forced".
Item {
    anchors.fill: parent
    readonly property var argv: Qt.application.arguments
    readonly property bool forced: argv[argv.length - 1] === "forced"
    Component.onCompleted: {
        let notes = "<b>修正</b> 連線穩定性與多項問題。\n"
        for (let i = 1; i <= 30; ++i)
            notes += i + ". 改進了第 " + i + " 項功能的使用體驗，並修正了已知的問題。\n"
        AppAlertDialog.alert({
            title: "新版本可用 v2.1.0",
            contentSource: "qrc:/qml/widget/UpdateNotes.qml",
            contentProperties: { text: notes },
            okLabel: "升級",
            cancelLabel: forced ? "結束應用程式" : "取消",
            dismissible: !forced,
            onOk: () => {}
        })
    }
}
