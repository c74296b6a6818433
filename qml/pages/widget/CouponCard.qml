import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Kivo
import "../../widget"

// A coupon drawn as a ticket with a notch in each side: discount and condition on the left,
// title and expiry (or why it cannot be used) on the right, an optional trailing control.
Item {
    id: card
    property var coupon
    property bool active: true
    property Component trailing: null
    // The moment the texts are worked out for; moved on when the expiry line is due to change.
    property date now: new Date()

    implicitHeight: 84
    implicitWidth: 360

    readonly property var discountText: coupon ? CouponTexts.discount(coupon.type, String(coupon.discount))
                                               : ({ currency: "", figure: "", fraction: "", unit: "" })
    readonly property var expiryLine: coupon ? CouponTexts.expiry(coupon.expiresAt, now) : ({ text: "", error: false })
    readonly property var reasonLine: coupon ? CouponTexts.reason(coupon.state, coupon.expiresAt, now)
                                             : ({ text: "", disabled: false })
    readonly property color cardColor: active && !trailing ? Theme.surface
                                     : (!active && trailing ? Theme.secondaryContainer : Theme.surfaceVariant)

    Timer {
        readonly property real due: card.coupon ? CouponTexts.msUntilChange(card.coupon.expiresAt, card.now) : -1
        running: due >= 0
        // A timer holds at most about 24 days; a longer wait is taken in steps.
        interval: Math.min(due, 2000000000)
        onTriggered: card.now = new Date()
    }

    // The ticket: rounded corners and a half-circle cut out of each side, so that whatever lies
    // behind the card (page, dialog or sheet) shows through.
    Shape {
        anchors.fill: parent
        // Multisampled, so that the curves are smooth.
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeWidth: -1
            fillColor: card.cardColor
            startX: 5; startY: 0
            PathLine { x: card.width - 5; y: 0 }
            PathArc { x: card.width; y: 5; radiusX: 5; radiusY: 5 }
            PathLine { x: card.width; y: card.height / 2 - 10 }
            PathArc { x: card.width; y: card.height / 2 + 10; radiusX: 10; radiusY: 10; direction: PathArc.Counterclockwise }
            PathLine { x: card.width; y: card.height - 5 }
            PathArc { x: card.width - 5; y: card.height; radiusX: 5; radiusY: 5 }
            PathLine { x: 5; y: card.height }
            PathArc { x: 0; y: card.height - 5; radiusX: 5; radiusY: 5 }
            PathLine { x: 0; y: card.height / 2 + 10 }
            PathArc { x: 0; y: card.height / 2 - 10; radiusX: 10; radiusY: 10; direction: PathArc.Counterclockwise }
            PathLine { x: 0; y: 5 }
            PathArc { x: 5; y: 0; radiusX: 5; radiusY: 5 }
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.preferredWidth: 90
            Layout.fillHeight: true
            spacing: Theme.spacingXXSmall
            Item { Layout.fillHeight: true }
            Row {
                objectName: "discount"
                Layout.alignment: Qt.AlignHCenter
                AppLabel {
                    visible: text.length > 0
                    text: card.discountText.currency
                    font.pixelSize: Theme.fontBody
                    font.bold: true
                    color: Theme.primary
                    anchors.baseline: figure.baseline
                }
                AppLabel {
                    id: figure
                    objectName: "discountFigure"
                    text: card.discountText.figure
                    font.pixelSize: Theme.fontDisplay
                    font.bold: true
                    color: Theme.primary
                }
                AppLabel {
                    visible: text.length > 0
                    text: card.discountText.fraction
                    font.pixelSize: Theme.fontBody
                    font.bold: true
                    color: Theme.primary
                    anchors.baseline: figure.baseline
                }
                AppLabel {
                    visible: text.length > 0
                    text: card.discountText.unit
                    font.pixelSize: Theme.fontBody
                    color: Theme.primary
                    anchors.baseline: figure.baseline
                }
            }
            AppLabel {
                Layout.alignment: Qt.AlignHCenter
                objectName: "condition"
                text: card.coupon ? CouponTexts.condition(card.coupon.amount) : ""
                font.pixelSize: Theme.fontLabel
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
                AppLabel {
                    objectName: "title"
                    width: parent.width
                    text: card.coupon ? card.coupon.title : ""
                    font.pixelSize: Theme.fontBody
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.onSurface
                }
                AppLabel {
                    objectName: "statusText"
                    text: card.active ? card.expiryLine.text : card.reasonLine.text
                    font.pixelSize: Theme.fontLabel
                    color: card.active ? (card.expiryLine.error ? Theme.error : Theme.onSurfaceVariant)
                                       : (card.reasonLine.disabled ? Theme.outline : Theme.onSurfaceVariant)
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
