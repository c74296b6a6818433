import QtQuick
import Kivo
import "../widget"
import "widget"

// The application settings: connection preferences, theme and display.
AppListPage {
    id: page
    objectName: "settingsPage"
    title: "應用設置"
    required property SettingsController controller
    required property HomeController home
    required property ConnectController connect
    readonly property bool wintun: controller ? controller.wintunMode : false

    SettingSection { text: "代理設置"; first: true }
    SettingTile {
        objectName: "smartRow"
        title: "智能代理"
        subtitle: "又快又省心"
        switchable: true
        switchedOn: page.controller ? page.controller.smartMode : false
        enabled: !page.wintun
        onActivated: page.controller.tapProxyMode()
    }
    SettingTile {
        objectName: "globalRow"
        title: "全局代理"
        subtitle: "代理所有流量，安全性更強，但訪問中國大陸網站可能變慢"
        switchable: true
        switchedOn: page.controller ? !page.controller.smartMode : false
        enabled: !page.wintun
        onActivated: page.controller.tapProxyMode()
    }
    SettingTile {
        objectName: "wintunRow"
        title: "透明代理（實驗性）"
        subtitle: "系統所有流量都走代理"
        switchable: true
        switchedOn: page.wintun
        // Off and unavailable where this machine cannot run the mode.
        enabled: page.controller ? page.controller.wintunAvailable : false
        onActivated: page.controller.tapWintunMode()
    }
    SettingTile {
        objectName: "socksPortRow"
        readonly property bool live: page.controller ? page.controller.connected : false
        title: "Socks5端口"
        arrow: true
        value: !page.controller ? ""
             : live ? String(page.controller.portInUse)
             : page.controller.socksPort < 1 ? "自動" : String(page.controller.socksPort)
        valueColor: live ? Theme.primary : Theme.outline
        onActivated: Router.push("/settings/socks_port")
    }
    SettingTile {
        objectName: "allowLanRow"
        title: "允許區域網路連線"
        subtitle: "讓同一網路中的其他裝置使用本機代理"
        detail: page.controller ? page.controller.lanEndpoint : ""
        switchable: true
        switchedOn: page.controller ? page.controller.allowLan : false
        onActivated: page.controller.setAllowLan(!page.controller.allowLan)
    }
    SettingTile {
        objectName: "smartRulesRow"
        title: "智能代理自定義規則"
        arrow: true
        onActivated: Router.push("/settings/smart_url")
    }
    SettingTile {
        objectName: "proxyAppRow"
        visible: false // reachable through its route only
        title: "分應用代理"
        subtitle: "單獨控制每個應用是否使用代理"
        arrow: true
        onActivated: Router.push("/settings/proxy_app")
    }

    SettingSection { text: "主題設置" }
    SettingTile {
        objectName: "darkThemeRow"
        title: "深色主題"
        subtitle: "應用使用深色主題顏色"
        switchable: true
        switchedOn: Theme.dark
        onActivated: Theme.dark = !Theme.dark
    }

    SettingSection { text: "顯示設置" }
    SettingTile {
        objectName: "hideAppRow"
        title: "任務欄隱藏"
        subtitle: "最小化時隱藏到系統托盤，不在任務欄顯示"
        switchable: true
        switchedOn: page.controller ? page.controller.hideApp : false
        onActivated: page.controller.setHideApp(!page.controller.hideApp)
    }
    SettingTile {
        objectName: "websiteNavRow"
        visible: page.home ? page.home.websiteEnabled : false
        title: "網站導航"
        switchable: true
        switchedOn: page.controller ? page.controller.websiteNav : false
        onActivated: page.controller.setWebsiteNav(!page.controller.websiteNav)
    }
    SettingTile {
        objectName: "connectionNoticeRow"
        visible: false // built, not offered
        title: "連線狀態"
        switchable: true
        switchedOn: page.connect ? page.connect.notificationEnabled : false
        onActivated: page.controller.setConnectionNotice(!switchedOn)
    }
}
