import QtQuick
import "../../widget"

// A form's filled "提交" button; while the submission runs, small wave dots take the place of
// its label and it cannot be pressed.
AppButton {
    id: button
    property bool busy: false
    text: busy ? "" : "提交"
    WaveDots {
        objectName: "submitDots"
        anchors.centerIn: parent
        dotSize: 20 / 5.4 // 20 px across
        visible: button.busy
    }
}
