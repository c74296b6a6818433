import QtQuick
import Kivo
import "../widget"

// The ways to get help: the questions, the operator's contacts as announced (or last stored),
// the tickets and, for paying users, the network test.
AppLoaderPage {
    id: page
    objectName: "supportPage"
    title: "支援服務"
    required property SupportController controller

    load: function (force) { return page.controller ? page.controller.load(force) : null }

    // qmllint disable unqualified
    delegate: Component {
        WidthLimit {
            width: parent ? parent.width : 0
            implicitHeight: entries.implicitHeight
            Column {
                id: entries
                width: parent.width
                AppMenuItem {
                    objectName: "questionsEntry"
                    iconName: "help"
                    label: "常見問題"
                    link: "kivo:///support/qa"
                }
                AppMenuItem {
                    objectName: "websiteEntry"
                    visible: page.controller.officialUrl.length > 0
                    iconName: "language"
                    label: "官方網站"
                    link: page.controller.officialUrl
                }
                AppMenuItem {
                    objectName: "groupEntry"
                    visible: page.controller.groupUrl.length > 0
                    iconName: "group"
                    label: "官方群組"
                    link: page.controller.groupUrl
                }
                AppMenuItem {
                    objectName: "mailEntry"
                    visible: page.controller.email.length > 0
                    iconName: "mail"
                    label: "郵件聯繫"
                    subtitle: page.controller.email
                    link: page.controller.mailLink
                    copyText: page.controller.email
                }
                AppMenuItem {
                    objectName: "onlineEntry"
                    visible: page.controller.onlineShown
                    iconName: "support"
                    label: "在線客服"
                    link: "kivo:///support/online"
                }
                AppMenuItem {
                    objectName: "ticketsEntry"
                    iconName: "feedback"
                    label: "問題反饋"
                    link: "kivo:///support/tickets"
                }
                AppMenuItem {
                    objectName: "networkTestEntry"
                    visible: page.controller.networkTestShown
                    iconName: "network_check"
                    label: "網路檢測"
                    link: "kivo:///network_test"
                }
            }
        }
    }
    // qmllint enable unqualified
}
