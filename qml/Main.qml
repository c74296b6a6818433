import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kivo
import "widget"

// KivoApp: the single main window with the navigation stack.
ApplicationWindow {
    id: window
    objectName: "mainWindow"
    width: 960
    height: 680
    minimumWidth: 360
    minimumHeight: 560
    visible: true
    title: Startup.appName // "Kivo" until the client identity is read
    color: Theme.background

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.background
    Material.foreground: Theme.onSurface

    RouteStack {
        objectName: "routeStack"
        anchors.fill: parent
    }

    BackRequests { anchors.fill: parent }
    // Dialog routes as popups, and the floating notices above everything.
    DialogHost { anchors.fill: parent }
    NoticeLayer { anchors.fill: parent }
}
