import QtQuick
import QtQuick.Layouts
import Kivo
import "../../widget"

// One order: its name with "去支付" while it waits for payment (or its state), the amount and
// when it was made. Order names are the server's: shown as plain text.
Rectangle {
    id: card
    property var order
    property var controller
    readonly property bool payable: order !== undefined && order.state === 1

    radius: 12
    color: "transparent"
    border.width: 1
    border.color: Theme.outlineVariant
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AppLabel {
                objectName: "orderName"
                Layout.fillWidth: true
                text: card.order ? card.order.name : ""
                elide: Text.ElideRight
                font.pixelSize: 18
                font.weight: Font.Medium
                color: Theme.onSurface
            }
            AppButton {
                objectName: "repayButton"
                visible: card.payable
                compact: true
                implicitHeight: 32
                leftPadding: 16
                rightPadding: 16
                font.pixelSize: 13
                text: "去支付"
                clickAction: function () { card.controller.buy(card.order) }
            }
            AppLabel {
                objectName: "orderState"
                visible: !card.payable
                text: card.order ? card.order.stateString : ""
                font.pixelSize: 14
                color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.38)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AppLabel {
                objectName: "orderAmount"
                Layout.fillWidth: true
                text: card.order ? Currency.toCurrency(card.order.amount) : ""
                font.pixelSize: 15
                color: Theme.onSurface
            }
            AppLabel {
                objectName: "orderTime"
                text: card.order && card.controller ? card.controller.createdText(card.order) : ""
                font.pixelSize: 13
                color: Theme.onSurfaceVariant
            }
        }
    }
}
