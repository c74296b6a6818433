import QtQuick
import QtQuick.Layouts
import Kivo
import "../widget"

// First start: the guide, then the one-click device account or the login.
RoutePage {
    id: page
    objectName: "welcomePage"
    required property WelcomeController controller

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.spacingXLarge
        spacing: Theme.spacingLarge

        Guide {
            id: guide
            objectName: "guide"
            Layout.fillWidth: true
            Layout.fillHeight: true
            items: [ { image: "qrc:/assets/images/guide_1.png", caption: "一鍵連線 操作簡單" },
                     { image: "qrc:/assets/images/guide_2.png", caption: "多平台設備可同時使用" },
                     { image: "qrc:/assets/images/guide_3.png", caption: "高品質全球加速" } ]
            onLast: if (page.controller) page.controller.showActions()
        }

        // Only faded, never disabled: the buttons work before the guide has been seen.
        RowLayout {
            objectName: "welcomeActions"
            Layout.fillWidth: true
            Layout.maximumWidth: 560
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: Theme.spacingLarge
            spacing: Theme.spacingLarge
            opacity: page.controller && page.controller.actionsVisible ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 500 } }

            AppButton {
                objectName: "registerButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1 // the two share the row equally
                text: "立即體驗"
                clickAction: function () { page.controller.registerDevice() }
            }
            AppButton {
                objectName: "loginButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                outlined: true
                text: "帳號登錄"
                clickAction: function () { page.controller.openLogin() }
            }
        }
    }

    Component.onCompleted: if (controller) controller.onReady()
}
