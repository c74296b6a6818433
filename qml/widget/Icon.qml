import QtQuick
import QtQuick.Shapes
import "icon_paths.js" as IconPaths

// A small line icon drawn from a 24-unit path, in any colour.
Item {
    id: root
    property string name
    property color color: "black"
    property real size: 24
    implicitWidth: size
    implicitHeight: size

    Shape {
        layer.enabled: true
        layer.samples: 4
        width: 24
        height: 24
        scale: root.size / 24
        transformOrigin: Item.TopLeft
        ShapePath {
            strokeWidth: -1
            fillColor: root.color
            PathSvg { path: IconPaths.paths[root.name] || "" }
        }
    }
}
