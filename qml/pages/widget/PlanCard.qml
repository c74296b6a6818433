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

    radius: 12
    color: "transparent"
    border.width: 1
    border.color: Theme.outlineVariant
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Theme.spacingLarge
        spacing: Theme.spacingSmall

        AppLabel {
            objectName: "planTitle"
            Layout.fillWidth: true
            text: card.plan ? card.controller.titleText(card.plan) : ""
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontTitle
            font.weight: Font.Medium
            color: Theme.onSurface
        }
        AppLabel {
            objectName: "planPrice"
            Layout.fillWidth: true
            text: card.plan ? card.controller.priceLine(card.plan.price, card.plan.validity) : ""
            font.pixelSize: Theme.fontBody
            font.strikeout: card.discounted
            color: card.discounted ? Theme.outline : Theme.onSurface
        }
        RowLayout {
            visible: card.discounted
            spacing: Theme.spacingSmall
            AppLabel {
                objectName: "planNewPrice"
                text: card.discounted ? card.controller.priceLine(card.plan.price - card.best, card.plan.validity) : ""
                font.pixelSize: Theme.fontTitleSmall
                font.weight: Font.Medium
                color: Theme.secondary
            }
            Rectangle {
                implicitWidth: savedTag.implicitWidth + 2 * Theme.spacingSmall
                implicitHeight: savedTag.implicitHeight + Theme.spacingXXSmall
                radius: 3
                color: Theme.errorContainer
                AppLabel {
                    id: savedTag
                    objectName: "planSavedTag"
                    anchors.centerIn: parent
                    text: card.discounted ? card.controller.savedTag(card.best) : ""
                    font.pixelSize: Theme.fontLabelXSmall
                    color: Theme.onErrorContainer
                }
            }
        }
        AppLabel {
            objectName: "planDetails"
            Layout.fillWidth: true
            text: card.plan ? card.controller.detailsText(card.plan) : ""
            lineHeight: 1.2
            font.pixelSize: Theme.fontBodySmall
            color: Theme.onSurfaceVariant
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingMedium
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
