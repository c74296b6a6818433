import QtQuick
import QtQuick.Layouts
import Kivo
import "../widget"
import "widget"

// Every plan the user holds, in the server's order, the plan in use highlighted, with the
// server's upgrade offers; an offer's sheet leads to the payment.
AppLoaderPage {
    id: page
    objectName: "userPlansPage"
    title: "套餐"
    required property UserPlansController controller
    readonly property var cards: controller ? controller.cards : []

    refreshable: true
    load: function (force) { return page.controller ? page.controller.load(force) : null }

    // qmllint disable unqualified
    delegate: Component {
        WidthLimit {
            implicitHeight: column.implicitHeight
            ColumnLayout {
                id: column
                width: parent.width
                spacing: Theme.spacingMedium

                Item { Layout.preferredHeight: 0 }
                Repeater {
                    model: page.cards
                    UserPlanCard {
                        required property var modelData
                        required property int index
                        objectName: "userPlanCard_" + index
                        Layout.fillWidth: true
                        Layout.leftMargin: Theme.spacingLarge
                        Layout.rightMargin: Theme.spacingLarge
                        card: modelData
                        onUpgradeRequested: function (offer) { page.openSheet(modelData.type, offer) }
                    }
                }
                EmptyView {
                    Layout.fillWidth: true
                    Layout.topMargin: 2 * Theme.spacingXLarge
                    visible: page.cards.length === 0
                    noun: "套餐"
                }
                Item { Layout.preferredHeight: 0 }
            }
        }
    }
    // qmllint enable unqualified

    // The upgrade sheet of an offer, a dialog route over this page.
    function openSheet(planType, offer) {
        Router.pushDialog("upgrade", Qt.resolvedUrl("widget/UpgradeSheet.qml"),
                          {"controller": controller, "planType": planType, "offer": offer})
    }
}
