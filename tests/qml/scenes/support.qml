import QtQuick
import Kivo
import KivoTest
import "qrc:/qml/pages"
// The support, questions and document screens over real controllers and a scripted server. The
// argument after "--" picks the view: support_full (every entry), support_minimum, questions
// (the second one open), service or private (the two documents).
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property string view: argv[argv.length - 1]
    readonly property var stage: TestOps.supportStage(scene, view === "support_minimum" ? { support: {}, targets: 2, planType: 0 } : {
        support: { officialUrl: "https://www.kivo.test", groupUrl: "https://t.me/kivo_test",
                   email: "support@kivo.test", onlineEnabled: true },
        online: true, targets: 3, planType: 1,
        helps: [
            { q: "為甚麼連線後無法打開網頁？", a: "請先切換至其他線路再試；如仍無法使用，請在「網路診斷」中檢測並把結果發送給客服。" },
            { q: "智能代理和全局代理有甚麼分別？", a: "智能代理只讓需要的網站經過線路，國內網站直接連線；全局代理讓所有流量經過線路。\n切換後立即生效，毋須重新連線。" },
            { q: "一個帳號可以在多少台設備上使用？", a: "視乎套餐而定：LITE 2 台、PRO 3 台、PREMIUM 5 台。" },
            { q: "付款後套餐沒有生效怎麼辦？", a: "付款通常在一分鐘內生效；若超過十分鐘仍未生效，請提交工單並附上訂單號碼。" },
        ] })

    Loader {
        anchors.fill: parent
        sourceComponent: scene.view.startsWith("support") ? support : scene.view === "questions" ? questions : document
    }
    Component {
        id: support
        SupportPage { controller: scene.stage.support }
    }
    Component {
        id: questions
        QuestionPage {
            controller: scene.stage.questions
            openIndex: 1
        }
    }
    Component {
        id: document
        ProtocolPage { controller: scene.stage.document(scene.view) }
    }
}
