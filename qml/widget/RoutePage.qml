import QtQuick
import QtQuick.Controls

// Base of every screen: the router hands each page its route name, parameters and arguments.
Page {
    property string routeName
    property var params: ({})
    property var args: ({})
    // The route asked for a forced first load (a link that must show fresh data).
    readonly property bool forceload: args !== undefined && args !== null && args.forceload === true
    background: null
}
