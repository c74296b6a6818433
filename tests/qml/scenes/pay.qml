import QtQuick
import Kivo
import KivoTest
import "qrc:/qml/pages"
// The payment screen over a real controller and a scripted server. The argument after "--"
// picks the view: alipay, wechatpay, unionpay, other (a QR channel without a name), h5 (a
// payment page), large (the code enlarged), paid, pending or leave (the three dialogs).
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property string view: argv[argv.length - 1]
    readonly property var channels: ({"wechatpay": "wechatpay", "unionpay": "unionpay", "other": "paypal"})
    readonly property var args: ({
        "name": "PRO 年付",
        "amount": 24000,
        "paymentChannel": channels[view] || "alipay",
        "paymentType": view === "h5" ? "h5" : "qrcode",
        "outTradeNo": "KV2024122400000012",
        "data": "https://pay.kivo.test/pay/KV2024122400000012?sign=9f2c41d07a",
        "qrData": "https://qr.alipay.com/bax03431ljhokirwl38f00a7"
    })
    readonly property var controller: TestOps.payController(scene, args, {"state": view === "paid" ? 2 : 1})

    PayPage {
        id: page
        anchors.fill: parent
        routeName: "/pay"
        controller: scene.controller
    }
    Timer {
        interval: 300
        running: true
        onTriggered: {
            if (scene.view === "large")
                QrDialog.open(scene.controller.codeText, "#000000")
            else if (scene.view === "paid" || scene.view === "pending")
                scene.controller.checkOrder()
            else if (scene.view === "leave")
                scene.controller.requestLeave()
        }
    }
}
