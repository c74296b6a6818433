import QtQuick
import QtQuick.Layouts
import Kivo
import "../../widget"

// One plan on sale: title, price (struck through when a coupon takes something off), the price
// with the best coupon and what it saves, the quota and devices, the label's tags and the buy
// button. Plan names and labels are the server's: shown as plain text.
Rectangle {
    id: card
    property var plan
    property var ranked: undefined // {usable, unusable} of this plan
    property var controller
    signal buyRequested()

    readonly property var usable: ranked ? ranked.usable : []
    readonly property bool discounted: usable.length > 0
    readonly property real best: discounted ? usable[0].discount : 0
    readonly property var words: plan ? controller.labelWords(plan.label) : []
    // Stand-ins until the theme has the secondary and error-container roles.
    readonly property color secondaryColor: Theme.onSurfaceVariant
    readonly property color errorContainer: Theme.dark ? "#93000A" : "#FFDAD6"

    radius: 12
    color: "transparent"
    border.width: 1
    border.color: Theme.outlineVariant
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        AppLabel {
            objectName: "planTitle"
            Layout.fillWidth: true
            text: card.plan ? card.controller.titleText(card.plan) : ""
            wrapMode: Text.Wrap
            font.pixelSize: 18
            font.weight: Font.Medium
            color: Theme.onSurface
        }
        AppLabel {
            objectName: "planPrice"
            Layout.fillWidth: true
            text: card.plan ? card.controller.priceLine(card.plan.price, card.plan.validity) : ""
            font.pixelSize: 14
            font.strikeout: card.discounted
            color: card.discounted ? Theme.outline : Theme.onSurface
        }
        RowLayout {
            visible: card.discounted
            spacing: 8
            AppLabel {
                objectName: "planNewPrice"
                text: card.discounted ? card.controller.priceLine(card.plan.price - card.best, card.plan.validity) : ""
                font.pixelSize: 16
                font.weight: Font.Medium
                color: card.secondaryColor
            }
            Rectangle {
                implicitWidth: 80
                implicitHeight: 16
                radius: 3
                color: card.errorContainer
                AppLabel {
                    objectName: "planSavedTag"
                    anchors.centerIn: parent
                    text: card.discounted ? card.controller.savedTag(card.best) : ""
                    font.pixelSize: 10
                    color: Theme.error
                }
            }
        }
        AppLabel {
            objectName: "planDetails"
            Layout.fillWidth: true
            text: card.plan ? card.controller.detailsText(card.plan) : ""
            lineHeight: 1.2
            font.pixelSize: 13
            color: Theme.onSurfaceVariant
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Flow {
                objectName: "planTags"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                visible: card.words.length > 0
                spacing: 6
                Repeater {
                    model: card.words
                    Badge {
                        required property string modelData
                        text: modelData
                    }
                }
            }
            Item {
                Layout.fillWidth: true
                visible: card.words.length === 0
            }
            AppButton {
                objectName: "buyButton"
                Layout.alignment: Qt.AlignRight | Qt.AlignBottom
                compact: true
                text: "立即購買"
                clickAction: function () { card.buyRequested() }
            }
        }
    }
}
