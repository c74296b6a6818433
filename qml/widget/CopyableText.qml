import QtQuick
import Kivo

// A text that copies itself to the clipboard when tapped, with a notice ("已複製" by default).
AppLabel {
    id: root
    property string noticeText: ""
    property bool showNotice: true
    color: Theme.onSurface

    TapHandler {
        onTapped: {
            Clipboard.setText(root.text)
            if (root.showNotice)
                Messenger.show(root.noticeText.length > 0 ? root.noticeText : "已複製")
        }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
