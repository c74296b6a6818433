import QtQuick
import QtQuick.Controls
import Kivo
import "../widget"
import "widget"

// The user's orders in four tabs by state; an unpaid one can be paid again.
TabLoaderPage {
    id: page
    objectName: "ordersPage"
    title: "訂單"
    required property OrdersController controller

    tabLabels: ["全部", "已支付", "支付中", "已取消"]
    load: function (force) { return page.controller ? page.controller.load(force) : null }
    // qmllint disable unqualified
    views: [
        Component { OrderList { orders: page.controller ? page.controller.orders : [] } },
        Component { OrderList { orders: page.controller ? page.controller.paid : [] } },
        Component { OrderList { orders: page.controller ? page.controller.paying : [] } },
        Component { OrderList { orders: page.controller ? page.controller.cancelled : [] } }
    ]
    // qmllint enable unqualified

    component OrderList: Item {
        id: tab
        property var orders: []
        ListView {
            objectName: "orderList"
            anchors.fill: parent
            visible: tab.orders.length > 0
            clip: true
            topMargin: Theme.spacingMedium
            bottomMargin: Theme.spacingMedium
            spacing: Theme.spacingMedium
            model: tab.orders
            delegate: WidthLimit {
                id: row
                required property var modelData
                width: ListView.view.width
                implicitHeight: card.implicitHeight
                OrderCard {
                    id: card
                    objectName: "orderCard_" + row.modelData.id
                    x: 16
                    width: parent.width - 32
                    order: row.modelData
                    controller: page.controller // qmllint disable unqualified
                }
            }
            ScrollIndicator.vertical: ScrollIndicator {}
        }
        EmptyView {
            anchors.fill: parent
            visible: tab.orders.length === 0
            noun: "訂單"
        }
    }
}
