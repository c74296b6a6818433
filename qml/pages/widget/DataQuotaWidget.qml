import QtQuick
import "../../widget"
import Kivo

// The remaining high-speed data on a ring filled to the used share. Hidden without a plan.
Item {
    id: root
    property var controller: null
    readonly property bool hasPlan: controller ? controller.hasPlan : false
    readonly property string number: controller ? controller.dataNumber : ""
    readonly property string unit: controller ? controller.dataUnit : ""
    implicitWidth: 100
    implicitHeight: 100
    opacity: hasPlan ? 1 : 0

    PlanRing {
        anchors.fill: parent
        value: root.controller ? root.controller.dataUsed : 0
    }
    Column {
        anchors.centerIn: parent
        spacing: 0
        AppLabel { anchors.horizontalCenter: parent.horizontalCenter; text: "剩餘"; font.pixelSize: Theme.fontLabelSmall; opacity: 0.7; color: Theme.onSurface }
        // The new amount slides up from below while the old one leaves upwards.
        Item {
            id: amountBox
            anchors.horizontalCenter: parent.horizontalCenter
            width: 90
            height: 30
            clip: true
            property string shown: root.number + root.unit
            property string leaving: ""
            Row {
                id: current
                anchors.horizontalCenter: parent.horizontalCenter
                y: 0
                AppLabel { id: amountNumber; text: root.number; font.pixelSize: Theme.fontHeadline; font.bold: true; color: Theme.onSurface }
                AppLabel { text: root.unit; font.pixelSize: Theme.fontLabel; anchors.baseline: amountNumber.baseline; color: Theme.onSurface }
            }
            AppLabel {
                id: old
                anchors.horizontalCenter: parent.horizontalCenter
                text: amountBox.leaving
                font.pixelSize: Theme.fontHeadline
                font.bold: true
                opacity: 0
                color: Theme.onSurface
            }
            ParallelAnimation {
                id: swap
                NumberAnimation { target: current; property: "y"; from: 30; to: 0; duration: 500; easing.type: Easing.OutCubic }
                NumberAnimation { target: current; property: "opacity"; from: 0; to: 1; duration: 500 }
                NumberAnimation { target: old; property: "y"; from: 0; to: -30; duration: 500; easing.type: Easing.OutCubic }
                NumberAnimation { target: old; property: "opacity"; from: 1; to: 0; duration: 500 }
            }
            property string previous: ""
            Component.onCompleted: previous = shown
            onShownChanged: {
                leaving = previous
                previous = shown
                swap.restart()
            }
        }
        AppLabel { anchors.horizontalCenter: parent.horizontalCenter; text: "高速流量"; font.pixelSize: Theme.fontLabelSmall; opacity: 0.7; color: Theme.onSurface }
    }
}
