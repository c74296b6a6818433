import QtQuick

// Centres its content and keeps it at most 450 wide (forms, lists, support and ticket screens).
Item {
    id: root
    default property alias content: box.data
    property real maxWidth: 450
    implicitHeight: box.childrenRect.height
    implicitWidth: Math.min(maxWidth, box.childrenRect.width)

    Item {
        id: box
        width: Math.min(root.width, root.maxWidth)
        height: root.height
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
