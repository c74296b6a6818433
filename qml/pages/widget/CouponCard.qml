import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo
import "../../widget"

// A coupon drawn as a ticket with a notch in each side: discount and condition on the left,
// title and expiry (or why it cannot be used) on the right, an optional trailing control.
Item {
    id: card
    property var coupon
    property bool active: true
    property Component trailing: null
    // What shows through the notches: the colour behind the card.
    property color notchColor: Theme.background

    implicitHeight: 84
    implicitWidth: 360

    // An expiry that is not a time text reads as neither past nor near, and shows no date.
    readonly property var expiry: coupon ? TimeTexts.moment(coupon.expiresAt) : undefined
    readonly property real msLeft: expiry ? expiry.getTime() - Date.now() : 0
    readonly property bool expired: expiry !== undefined && msLeft < 0
    readonly property bool endsToday: expiry !== undefined && msLeft < 24 * 3600 * 1000
    readonly property color cardColor: active && !trailing ? Theme.surface
                                     : (!active && trailing ? Theme.secondaryContainer : Theme.surfaceVariant)

    function minPriceText() {
        if (!coupon || coupon.amount < 1)
            return "無門檻"
        return "滿" + Math.floor(coupon.amount / 100) + "元可用"
    }
    function expiryText() {
        if (expired)
            return "已過期"
        if (endsToday)
            return "今日到期"
        const date = TimeTexts.date(coupon.expiresAt)
        return date.length > 0 ? date + "到期" : ""
    }
    function unusableText() {
        if (coupon.state === 1)
            return "已使用"
        if (coupon.state === 3)
            return "已失效"
        if (coupon.state === 2 || expired)
            return "已過期"
        return "不符合使用條件"
    }

    Rectangle {
        anchors.fill: parent
        radius: 5
        color: card.cardColor
    }
    Repeater {
        model: [0, 1]
        Rectangle {
            required property int modelData
            width: 20
            height: 20
            radius: 10
            color: card.notchColor
            x: modelData === 0 ? -10 : card.width - 10
            y: (card.height - height) / 2
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.preferredWidth: 90
            Layout.fillHeight: true
            spacing: 2
            Item { Layout.fillHeight: true }
            Row {
                Layout.alignment: Qt.AlignHCenter
                readonly property bool percent: card.coupon && card.coupon.type === 1
                readonly property string digits: card.coupon ? String(card.coupon.discount) : ""
                Label {
                    visible: card.coupon && card.coupon.type === 0
                    text: "¥"
                    font.pixelSize: 14
                    font.bold: true
                    color: Theme.primary
                    anchors.baseline: amount.baseline
                }
                Label {
                    id: amount
                    text: parent.percent ? parent.digits.charAt(0)
                                         : String(Math.round(Number(parent.digits) / 100))
                    font.pixelSize: 32
                    font.bold: true
                    color: Theme.primary
                }
                Label {
                    visible: parent.percent && parent.digits.length > 1 && parent.digits.charAt(1) !== "0"
                    text: "." + parent.digits.charAt(1)
                    font.pixelSize: 14
                    font.bold: true
                    color: Theme.primary
                    anchors.baseline: amount.baseline
                }
                Label {
                    visible: parent.percent
                    text: "折"
                    font.pixelSize: 14
                    color: Theme.primary
                    anchors.baseline: amount.baseline
                }
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: card.minPriceText()
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
            }
            Item { Layout.fillHeight: true }
        }

        VerticalDottedLine {
            Layout.fillHeight: true
            Layout.topMargin: 10
            Layout.bottomMargin: 10
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 14
            Layout.rightMargin: 10
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 10
                Label {
                    width: parent.width
                    text: card.coupon ? card.coupon.title : ""
                    textFormat: Text.PlainText // the server's text
                    font.pixelSize: 14
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.onSurface
                }
                Label {
                    objectName: "statusText"
                    text: !card.coupon ? "" : (card.active ? card.expiryText() : card.unusableText())
                    font.pixelSize: 12
                    color: card.active ? (card.endsToday ? Theme.error : Theme.onSurfaceVariant)
                                       : (text === "不符合使用條件" ? Theme.outline : Theme.onSurfaceVariant)
                }
            }
        }

        Loader {
            Layout.rightMargin: 10
            active: card.trailing !== null && card.active
            sourceComponent: card.trailing
        }
    }
}
