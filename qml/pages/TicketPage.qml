import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kivo
import "../widget"
import "widget"

// The user's support tickets in four tabs: all, waiting, replied and closed.
TabLoaderPage {
    id: page
    objectName: "ticketPage"
    title: "問題反饋"
    property var controller: Registry.get("TicketsController")
    readonly property var lists: controller ? [controller.all, controller.waiting, controller.replied, controller.closed]
                                            : [[], [], [], []]

    tabLabels: ["全部", "待回復", "已回復", "已關閉"]
    load: function (force) { return page.controller ? page.controller.load(force) : null }

    // A load the controller starts itself (after a change elsewhere) shows here too.
    Connections {
        target: page.controller
        function onFutureChanged() {
            if (page.current !== page.controller.future)
                page.show(page.controller.future)
        }
    }

    function openTicket(ticket) {
        Router.push("/support/tickets/detail", { id: String(ticket.ticketId) }, { runOnClose: page.controller })
    }
    function createTicket() { Router.push("/support/tickets/create") }

    views: [
        Component { TicketList { objectName: "tab0"; tickets: page.lists[0]; onOpen: (t) => page.openTicket(t); onCreate: page.createTicket() } },
        Component { TicketList { objectName: "tab1"; tickets: page.lists[1]; onOpen: (t) => page.openTicket(t); onCreate: page.createTicket() } },
        Component { TicketList { objectName: "tab2"; tickets: page.lists[2]; onOpen: (t) => page.openTicket(t); onCreate: page.createTicket() } },
        Component { TicketList { objectName: "tab3"; tickets: page.lists[3]; onOpen: (t) => page.openTicket(t); onCreate: page.createTicket() } }
    ]

    floatingButton: Component {
        RoundButton {
            objectName: "createButton"
            width: 56
            height: 56
            radius: 16
            Material.background: Theme.primaryContainer
            Material.elevation: 3
            onClicked: page.createTicket()
            contentItem: Item {
                Icon { anchors.centerIn: parent; name: "edit"; size: 24; color: Theme.onPrimaryContainer }
            }
        }
    }
}
