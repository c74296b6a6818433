import QtQuick
import QtQuick.Layouts
import Kivo
import "../widget"

// The network diagnosis: the turning indicator with its state, the three graded checks, the
// advice (with the operator's contacts when the back end cannot be reached) and the main button.
// Nothing starts by itself.
AppPage {
    id: page
    objectName: "diagnosePage"
    title: "網路診斷"
    required property DiagnoseController controller
    readonly property int diagnoseState: controller ? controller.state : 0
    readonly property var results: controller ? controller.results : [0, 0, 0]

    // A running diagnosis is cancelled, and waited for, before the screen leaves.
    guardsBack: diagnoseState === 1
    onBackRequested: page.controller.prepareToLeave().then(function () { Router.leave(page.routeUid) })

    function open(target, shown) {
        if (Links.canOpenUrl(target)) {
            Links.openUrl(target)
        } else {
            Clipboard.setText(shown)
            Messenger.show("已複製")
        }
    }

    component Check: Item {
        id: check
        property string title
        property string iconName
        property int grade: 0
        readonly property color amber: "#E8B76D"
        readonly property color red: "#E72D14"
        Layout.fillWidth: true
        implicitHeight: 32
        Icon {
            id: leadIcon
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            name: check.iconName
            size: 20
            color: Theme.onSurfaceVariant
        }
        AppLabel {
            anchors.left: leadIcon.right
            anchors.leftMargin: Theme.spacingMedium
            anchors.verticalCenter: parent.verticalCenter
            text: check.title
            font.pixelSize: Theme.fontBody
            color: Theme.onSurface
        }
        Icon {
            objectName: "grade"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: check.grade > 0
            name: check.grade === 1 ? "check_circle" : check.grade === 2 ? "warning" : "cancel"
            size: 22
            color: check.grade === 1 ? Theme.primary : check.grade === 2 ? check.amber : check.red
        }
    }

    // A contact line: its label, then the value as a link that wraps beside it.
    component Contact: Item {
        id: contact
        property string label
        property string value
        property string target: value
        signal activated(string target, string shown)
        Layout.fillWidth: true
        implicitHeight: Math.max(labelText.implicitHeight, linkText.implicitHeight)
        visible: value.length > 0
        AppLabel {
            id: labelText
            text: contact.label
            font.pixelSize: Theme.fontLabel
            color: Theme.onSurfaceVariant
        }
        AppLabel {
            id: linkText
            objectName: "link"
            x: labelText.implicitWidth
            width: contact.width - x
            text: contact.value
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 3
            elide: Text.ElideRight
            font.pixelSize: Theme.fontLabel
            font.underline: true
            color: Theme.primary
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: contact.activated(contact.target, contact.value)
            }
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: Math.max(column.implicitHeight + Theme.spacingXLarge + Theme.spacingSmall, height)
        clip: true
        ColumnLayout {
            id: column
            width: Math.min(parent.width - 2 * Theme.spacingXLarge, 480)
            height: Math.max(implicitHeight, flick.height - Theme.spacingXLarge - Theme.spacingSmall)
            x: (parent.width - width) / 2
            y: Theme.spacingSmall
            spacing: 0

            Item {
                objectName: "indicator"
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 150
                implicitHeight: 150
                ThreeArchedCircle {
                    anchors.fill: parent
                    size: 150
                    strokeWidth: 4
                    color: Theme.secondary
                    period: 1500
                    running: page.diagnoseState === 1
                }
                AppLabel {
                    objectName: "stateText"
                    anchors.centerIn: parent
                    text: page.controller ? page.controller.stateText : ""
                    font.pixelSize: 16
                    color: Theme.onSurface
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingXLarge
                spacing: 0
                Check { objectName: "check0"; title: "本地網路"; iconName: "wifi"; grade: page.results[0] }
                Check { objectName: "check1"; title: "域名解析"; iconName: "dns"; grade: page.results[1] }
                Check { objectName: "check2"; title: "數據傳輸"; iconName: "swap_vert"; grade: page.results[2] }
            }

            ColumnLayout {
                objectName: "advice"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingXLarge
                spacing: Theme.spacingSmall
                visible: page.results[2] > 0
                AppLabel {
                    text: "診斷建議"
                    font.pixelSize: 16
                    font.bold: true
                    color: Theme.onSurface
                }
                AppLabel {
                    objectName: "adviceText"
                    Layout.fillWidth: true
                    text: page.results[2] === 3 ? "請前往官方網站下載最新版本安裝包或者通過以下方式聯繫Kivo官方團隊"
                                                : "網絡檢測正常，請返回上級頁面重試"
                    wrapMode: Text.Wrap
                    font.pixelSize: page.results[2] === 3 ? 12 : Theme.fontBody
                    color: Theme.onSurfaceVariant
                }
                ColumnLayout {
                    objectName: "contacts"
                    Layout.fillWidth: true
                    visible: page.results[2] === 3
                    spacing: Theme.spacingXSmall
                    Contact {
                        objectName: "websiteLine"
                        onActivated: (target, shown) => page.open(target, shown)
                        label: "官方網站："
                        value: page.controller ? page.controller.officialUrl : ""
                    }
                    Contact {
                        objectName: "mailLine"
                        onActivated: (target, shown) => page.open(target, shown)
                        label: "電郵："
                        value: page.controller ? page.controller.email : ""
                        target: page.controller ? page.controller.mailLink : ""
                    }
                    Contact {
                        objectName: "groupLine"
                        onActivated: (target, shown) => page.open(target, shown)
                        label: "tg用戶群組："
                        value: page.controller ? page.controller.groupUrl : ""
                    }
                }
            }

            Item { Layout.fillHeight: true; Layout.minimumHeight: Theme.spacingLarge }

            AppButton {
                objectName: "mainButton"
                Layout.alignment: Qt.AlignHCenter
                text: page.controller ? page.controller.buttonLabel : ""
                clickAction: page.controller && page.controller.buttonEnabled ? function () { page.controller.press() } : null
            }
        }
    }
}
