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
        anchors.margins: Theme.spacingLarge
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingMedium
            AppLabel {
                objectName: "orderName"
                Layout.fillWidth: true
                text: card.order ? card.order.name : ""
                elide: Text.ElideRight
                font.pixelSize: Theme.fontTitle
                font.weight: Font.Medium
                color: Theme.onSurface
            }
            AppButton {
                objectName: "repayButton"
                visible: card.payable
                compact: true
                implicitHeight: 32
                leftPadding: Theme.spacingLarge
                rightPadding: Theme.spacingLarge
                font.pixelSize: Theme.fontBodySmall
                text: "去支付"
                clickAction: function () { card.controller.buy(card.order) }
            }
            AppLabel {
                objectName: "orderState"
                visible: !card.payable
                text: card.order ? card.order.stateString : ""
                font.pixelSize: Theme.fontBody
                color: Theme.disabledContent
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingMedium
            AppLabel {
                objectName: "orderAmount"
                Layout.fillWidth: true
                text: card.order ? Currency.toCurrency(card.order.amount) : ""
                font.pixelSize: Theme.fontBodyLarge
                color: Theme.onSurface
            }
            AppLabel {
                objectName: "orderTime"
                text: card.order && card.controller ? card.controller.createdText(card.order) : ""
                font.pixelSize: Theme.fontBodySmall
                color: Theme.onSurfaceVariant
            }
        }
    }
}
