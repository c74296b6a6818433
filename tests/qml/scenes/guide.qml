import QtQuick
import Kivo
import "qrc:/qml/widget"
// The first-run guide on the page given by the environment (0, 1 or 2).
Rectangle {
    anchors.fill: parent
    id: scene
    color: Theme.background
    property int page: Number(Qt.application.arguments[Qt.application.arguments.length - 1]) || 0
    Guide {
        id: guide
        anchors.fill: parent
        anchors.margins: 24
        anchors.bottomMargin: 120
        items: [ { image: "qrc:/assets/images/guide_1.png", caption: "一鍵連線 操作簡單" },
                 { image: "qrc:/assets/images/guide_2.png", caption: "多平台設備可同時使用" },
                 { image: "qrc:/assets/images/guide_3.png", caption: "高品質全球加速" } ]
    }
    Timer {
        interval: 50; running: true
        onTriggered: { for (let i = 0; i < scene.page; ++i) guide.swiper.controller.gotoNext(0) }
    }
}
