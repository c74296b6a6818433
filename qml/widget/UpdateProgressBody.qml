import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo

// The download's bar and, right-aligned below it, its percentage; indeterminate while the total
// is unknown.
ColumnLayout {
    id: body
    property InstallerDownload download
    spacing: Theme.spacingSmall
    ProgressBar {
        objectName: "updateProgressBar"
        Layout.fillWidth: true
        from: 0
        to: 1
        value: body.download ? body.download.fraction : 0
        indeterminate: body.download ? !body.download.known : false
    }
    AppLabel {
        objectName: "updateProgressPercent"
        Layout.alignment: Qt.AlignRight
        visible: body.download !== null && body.download.percent >= 0
        text: body.download ? body.download.percent + "%" : ""
        font.pixelSize: Theme.fontBodySmall
        color: Theme.onSurfaceVariant
    }
}
