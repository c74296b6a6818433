import QtQuick
import Kivo

// A QR code in the seed's hue that phones read in both themes: dark modules on a white tile.
// A tap shows it large over the whole window.
QrCode {
    id: code
    objectName: "qrCode"
    color: Theme.dark ? Theme.onPrimary : Theme.primary
    background: "white"

    TapHandler {
        onTapped: if (code.modules > 0) QrDialog.open(code.text, code.color)
    }
}
