import QtQuick
import Kivo

// A vertical dotted line: dashes 3 long every 6, 1 wide, in the outline colour.
Item {
    id: line
    implicitWidth: 1
    Repeater {
        model: Math.max(0, Math.floor((line.height + 3) / 6))
        Rectangle {
            required property int index
            x: 0
            y: index * 6
            width: 1
            height: 3
            color: Theme.outline
        }
    }
}
