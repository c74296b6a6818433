import QtQuick
import "../../widget"
import Kivo

// The time left on the plan on a ring filled to the elapsed share. Redraws every 30 s while
// counting; hidden without a plan.
Item {
    id: root
    property var controller: null
    property int tick: 0
    readonly property var shown: controller ? (tick, controller.timeLeft()) : ({})
    readonly property bool hasPlan: controller ? controller.hasPlan : false
    readonly property bool counting: hasPlan && shown.live === true
    implicitWidth: 100
    implicitHeight: 100
    opacity: hasPlan ? 1 : 0

    Timer {
        objectName: "timeTimer"
        interval: 30000
        repeat: true
        running: root.counting
        onTriggered: root.tick++
    }
    Connections {
        target: root.controller
        function onPlanChanged() { root.tick++ }
    }

    PlanRing {
        anchors.fill: parent
        value: root.shown.elapsed || 0
    }
    AppLabel {
        anchors.centerIn: parent
        visible: !root.counting
        text: root.shown.caption || ""
        font.pixelSize: Theme.fontBody
        font.bold: true
        color: Theme.onSurface
    }
    Column {
        anchors.centerIn: parent
        visible: root.counting
        spacing: 0
        AppLabel { anchors.horizontalCenter: parent.horizontalCenter; text: "剩餘"; font.pixelSize: Theme.fontLabelSmall; opacity: 0.7; color: Theme.onSurface }
        // The same height as the data ring's amount, so that both rings' lines align.
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 90
            height: 30
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                AppLabel { id: timeNumber; text: root.shown.number || ""; font.pixelSize: Theme.fontHeadline; font.bold: true; color: Theme.onSurface }
                AppLabel { text: root.shown.unit || ""; font.pixelSize: Theme.fontLabel; anchors.baseline: timeNumber.baseline; color: Theme.onSurface }
            }
        }
        AppLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.controller ? root.controller.planName : ""
            font.pixelSize: Theme.fontLabelSmall
            opacity: 0.7
            color: Theme.onSurface
        }
    }
}
