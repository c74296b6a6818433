import QtQuick
import Kivo
import "../widget"
import "widget"

// The user's coupons in three tabs: not used, used, and expired or no longer valid.
TabLoaderPage {
    id: page
    objectName: "couponsPage"
    title: "優惠券"
    property var controller: Registry.get("CouponsController")
    readonly property var lists: controller ? [controller.coupons, controller.used, controller.expired] : [[], [], []]

    tabLabels: ["未使用", "已使用", "已過期"]
    load: function (force) { return page.controller ? page.controller.load(force) : null }

    function usePlans() { Router.push("/plans") }

    views: [
        Component { CouponList { objectName: "tab0"; coupons: page.lists[0]; active: true; onUse: page.usePlans() } },
        Component { CouponList { objectName: "tab1"; coupons: page.lists[1]; onUse: page.usePlans() } },
        Component { CouponList { objectName: "tab2"; coupons: page.lists[2]; onUse: page.usePlans() } }
    ]
}
