import QtQuick
import Kivo

// The logo mark in the on-primary colour on a round field of the primary colour.
Rectangle {
    id: logo
    property real size: 48
    implicitWidth: size
    implicitHeight: size
    radius: size / 2
    color: Theme.primary
    LogoMark {
        anchors.centerIn: parent
        width: logo.size * 0.62
        height: width
        color: Theme.onPrimary
    }
}
