import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo
import "../widget"

// The payment of one order: what is paid and how much, the code to scan or the payment page in
// the browser, and the user's "已完成付款". Back requests ask before leaving; checking whether the
// order was paid is the controller's.
RoutePage {
    id: page
    objectName: "payPage"
    title: "支付"
    required property PayController controller
    // Every back request asks the controller, which leaves only on "確定".
    guardsBack: true
    onBackRequested: {
        if (page.controller)
            page.controller.requestLeave()
    }

    header: TitleBar {
        title: page.title
        canGoBack: true
    }

    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds
        contentWidth: width
        contentHeight: Math.max(limit.implicitHeight, height)
        ScrollIndicator.vertical: ScrollIndicator {}

        WidthLimit {
            id: limit
            width: parent.width
            implicitHeight: column.implicitHeight

            // A positioner, not a layout: the code's side follows the other two parts' heights.
            Column {
                id: column
                width: parent.width
                topPadding: Theme.spacingLarge
                bottomPadding: Theme.spacingLarge
                spacing: Theme.spacingMedium

                ColumnLayout {
                    id: top
                    x: 16
                    width: parent.width - 32
                    spacing: Theme.spacingXSmall
                    AppLabel {
                        objectName: "payName"
                        Layout.fillWidth: true
                        text: page.controller ? page.controller.name : ""
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.fontHeadlineLarge
                        color: Theme.onSurface
                    }
                    AppLabel {
                        objectName: "payAmount"
                        Layout.alignment: Qt.AlignHCenter
                        text: page.controller ? page.controller.amountText : ""
                        font.pixelSize: Theme.fontTitleLarge
                        font.weight: Font.Medium
                        color: Theme.primary
                    }
                }

                // The code, inset 64 on each side; without one, the same room stays empty. In a
                // window too short for all of it the code gives way first, so that the buttons
                // stay in view.
                Item {
                    objectName: "codeBlock"
                    width: parent.width
                    height: Math.max(0, Math.min(width - 128, Math.max(160, flick.height - top.height - bottom.height
                                                                       - 2 * column.spacing - 32)))
                    QrCodeView {
                        anchors.fill: parent
                        anchors.leftMargin: 64
                        anchors.rightMargin: 64
                        visible: text !== ""
                        text: page.controller ? page.controller.codeText : ""
                    }
                }

                ColumnLayout {
                    id: bottom
                    x: 16
                    width: parent.width - 32
                    spacing: 10
                    AppLabel {
                        objectName: "payCaption"
                        Layout.fillWidth: true
                        Layout.bottomMargin: Theme.spacingSmall
                        text: page.controller ? page.controller.caption : ""
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.fontTitleLarge
                        color: Theme.onSurface
                    }
                    AppButton {
                        objectName: "appPayButton"
                        visible: text !== ""
                        text: page.controller ? page.controller.appButton : ""
                        clickAction: function () { page.controller.launch() }
                    }
                    AppButton {
                        objectName: "browserPayButton"
                        outlined: true
                        text: "使用瀏覽器付款"
                        clickAction: function () { page.controller.launch() }
                    }
                    BusyButton {
                        objectName: "paidButton"
                        Layout.leftMargin: 0
                        Layout.rightMargin: 0
                        outlined: true
                        label: "已完成付款"
                        busy: page.controller !== null && page.controller.checking
                        clickAction: function () { page.controller.checkOrder() }
                    }
                }
            }
        }
    }
}
