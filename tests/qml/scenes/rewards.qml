import QtQuick
import Kivo
import "qrc:/qml/pages"
// The redeem, inviter-code and share screens over real controllers and a scripted server. The
// argument after "--" picks the view: redeem, redeem_view (the success dialog with "查看"),
// redeem_ok (the dialog with "確定" only), inviter_welcome, inviter_bound or share.
Rectangle {
    id: scene
    anchors.fill: parent
    color: Theme.background
    readonly property var argv: Qt.application.arguments
    readonly property string view: argv[argv.length - 1]
    readonly property string url: "http://127.0.0.1:18080/download?invite=KV8H2Q7M"
    readonly property var stage: TestOps.rewardsStage(scene, {
        profile: { inviteCode: "KV8H2Q7M", inviterCode: view === "inviter_bound" ? "KIVODEMO" : "" },
        redeem: { result: view === "redeem_view" ? { success_msg: "已獲得 7 天 PRO 會員", uri: "/plans" } : {} },
        share: { result: {
            url: scene.url,
            message: "我正在使用 Kivo 加速器，用我的邀請碼 KV8H2Q7M 註冊，付費後雙方都可獲得獎勵：" + scene.url,
            rules: "1. 好友使用你的邀請碼註冊並首次付費，你可獲得 7 天 PRO 時長。\n2. 獎勵在好友付費成功後自動發放，天數不設上限。\n3. 已獲得的獎勵可在「帳戶信息」-「套餐」中查看。",
            inviteUsers: 3, rewards: 21 } },
    })

    Loader {
        id: page
        anchors.fill: parent
        sourceComponent: scene.view.startsWith("redeem") ? redeem : scene.view === "share" ? share : inviter
    }
    Component {
        id: redeem
        RedeemPage {
            controller: scene.stage.redeem
            Component.onCompleted: {
                if (scene.view === "redeem")
                    return
                code = "KIVO2024"
                primaryAction()
            }
        }
    }
    Component {
        id: inviter
        InviterCodePage { controller: scene.stage.inviter(scene.view === "inviter_welcome") }
    }
    Component {
        id: share
        SharePage { controller: scene.stage.share }
    }
}
