import QtQuick
import QtQuick.Layouts
import Kivo
import "../widget"
import "widget"

// The network test: the turning indicator with the test's status, the chosen node, the five
// graded steps and the main button (start, cancel, start again, or choose a node first). Leaving
// during a run first waits for the run's cancellation.
AppPage {
    id: page
    objectName: "networkTestPage"
    title: "網路檢測"
    required property var controller
    readonly property int testState: controller ? controller.state : 0
    readonly property var steps: ["本地網路", "本地網速", "線路連線", "國際網路", "國際網速"]

    // A running test is cancelled, and waited for, before the screen leaves.
    guardsBack: testState === 1
    onBackRequested: {
        page.controller.prepareToLeave().then(function () { Router.leave(page.routeUid) })
    }

    actions: IconButton {
        objectName: "helpButton"
        iconName: "help"
        onClicked: page.controller.openHelp()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: Theme.spacingSmall
        anchors.bottomMargin: Theme.spacingXLarge
        anchors.leftMargin: Theme.spacingXLarge
        anchors.rightMargin: Theme.spacingXLarge
        spacing: 0

        Item {
            objectName: "indicator"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 180
            implicitHeight: 180
            ThreeArchedCircle {
                anchors.fill: parent
                size: 180
                strokeWidth: 5
                color: Theme.secondary
                period: 1500
                running: page.testState === 1
            }
            AppLabel {
                objectName: "statusText"
                anchors.centerIn: parent
                text: page.controller ? page.controller.statusText : ""
                font.pixelSize: Theme.fontTitleLarge
                color: Theme.onSurface
            }
        }

        AppLabel {
            objectName: "nodeLine"
            Layout.fillWidth: true
            Layout.maximumWidth: 480
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.spacingLarge
            text: page.controller ? page.controller.nodeLine : ""
            horizontalAlignment: Text.AlignHCenter
            maximumLineCount: 1
            elide: Text.ElideMiddle
            font.pixelSize: Theme.fontTitleSmall
            font.bold: true
            color: Theme.onSurface
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.maximumWidth: 480
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.spacingLarge
            spacing: Theme.spacingXSmall
            Repeater {
                model: page.steps
                NetworkTestStep {
                    required property int index
                    required property string modelData
                    objectName: "step" + index
                    Layout.fillWidth: true
                    title: modelData
                    // qmllint disable unqualified
                    grade: page.controller ? page.controller.results[index] : 0
                    detail: page.controller ? page.controller.details[index] : ""
                    measuring: page.testState === 1 && page.controller.activeStep === index
                    // qmllint enable unqualified
                }
            }
        }

        Item { Layout.fillHeight: true; Layout.minimumHeight: 16 }

        AppButton {
            objectName: "mainButton"
            Layout.maximumWidth: 480
            Layout.alignment: Qt.AlignHCenter
            text: page.controller ? page.controller.buttonLabel : ""
            clickAction: page.testState === -1 || !page.controller ? null : function () { page.controller.pressButton() }
            WaveDots {
                anchors.centerIn: parent
                visible: page.testState === -1
                dotSize: 6
            }
        }
    }
}
