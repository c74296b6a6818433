import QtQuick
import QtQuick.Controls
import Kivo
import KivoTest
import "qrc:/qml/widget"
// A loader page whose load failed with a network error (the notice shows too).
Rectangle {
    anchors.fill: parent
    color: Theme.background
    AppLoaderPage {
        anchors.fill: parent
        title: "我的訂單"
        refreshable: true
        load: function (force) { return TestOps.failed("network") }
    }
}
