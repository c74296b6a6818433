.pragma library
// The plans screen's fixture: the demo catalogue and comparison rows, and coupons for PRO 年付
// (30000 cents): two usable (8折 best, then 5 yuan off) and one whose minimum is not reached.

function plan(id, type, name, quota, devices, validity, price, label) {
    return { id: id, type: type, name: name, dataQuota: quota, maxDevices: devices, validity: validity,
             price: price, listPrice: price, label: label }
}

var plans = [
    plan(2, 5, "LITE 月付", 50, 2, 30, 1800, "入門之選"),
    plan(3, 5, "LITE 年付", 50, 2, 365, 16800, "省22%"),
    plan(4, 1, "PRO 月付", 100, 3, 30, 3000, "熱門 推薦"),
    plan(5, 1, "PRO 季付", 100, 3, 90, 8400, null),
    plan(6, 1, "PRO 年付", 100, 3, 365, 30000, "最划算"),
    plan(7, 2, "PREMIUM 月付", 300, 5, 30, 5800, null),
    plan(8, 2, "PREMIUM 年付", 300, 5, 365, 58800, "尊享 IPLC專線"),
    plan(9, 3, "流量包 50GB", 50, 0, 30, 1200, null)
]

function coupon(id, type, title, discount, amount, expiresIn) {
    return { id: id, type: type, state: 0, title: title, discount: discount, amount: amount, expiresIn: expiresIn }
}

var coupons = [
    coupon(11, 0, "新用戶立減 5 元", "500", 1000, 14 * 86400),
    coupon(12, 1, "PRO 年付 8 折", "80", 20000, 30 * 86400),
    coupon(13, 0, "滿 600 元減 50 元", "5000", 60000, 10 * 86400)
]

var compare = [
    ["普通線路", "1", "1", "1"],
    ["PRO 線路（低延遲、遊戲加速）", "0", "1", "1"],
    ["PRO 高速線路與串流解鎖", "0", "1", "1"],
    ["PREMIUM IPLC 專線", "0", "0", "1"],
    ["每月高速流量", "50GB", "100GB", "300GB"],
    ["同時在線設備", "2", "3", "5"],
    ["客服優先處理", "0", "0", "1"]
]

var payment = { paymentChannel: "alipay", paymentType: "qrcode", outTradeNo: "KV2024000001",
                data: "http://127.0.0.1:9/pay/KV2024000001", amount: 24000 }

function demo() {
    return { plans: plans, coupons: coupons, compare: compare, payment: payment }
}
