import QtQuick
import QtQuick.Controls
import Kivo
import "../widget"

// The strategy of the rule being edited; a choice applies at once.
AppListPage {
    id: page
    objectName: "editSmartUrlStratPage"
    title: "策略"
    property var rules: Registry.get("SmartUrlController")
    readonly property int strategy: rules ? rules.editingStrategy : 1

    RadioTile {
        objectName: "directTile"
        label: "直連"
        value: 0
        groupValue: page.strategy
        onPicked: page.rules.editingStrategy = 0
    }
    RadioTile {
        objectName: "proxyTile"
        label: "代理"
        value: 1
        groupValue: page.strategy
        onPicked: page.rules.editingStrategy = 1
    }
}
