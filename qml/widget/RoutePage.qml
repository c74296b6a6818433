import QtQuick
import QtQuick.Controls

// Base of every screen: the router hands each page its route name, parameters and arguments.
Page {
    property string routeName
    property var params: ({})
    property var args: ({})
    background: null
}
