import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo
import "../widget"

// The payment of a new order: what is paid for and the amount. (The QR code, the payment page
// and the payment check come with the payment screen.)
AppListPage {
    id: page
    objectName: "payPage"
    title: "支付"

    ColumnLayout {
        width: parent.width
        spacing: 8
        Label {
            objectName: "payName"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 32
            text: page.args ? page.args.name : ""
            textFormat: Text.PlainText
            font.pixelSize: 24
            color: Theme.onSurface
        }
        Label {
            objectName: "payAmount"
            Layout.alignment: Qt.AlignHCenter
            text: page.args ? Currency.toCurrency(page.args.amount) : ""
            font.pixelSize: 18
            color: Theme.onSurfaceVariant
        }
    }
}
