// Plans a user holds as the server lists them; times are seconds from now ("expiresIn",
// "resetIn"), absent for none.
.pragma library

var GB = 1024 * 1024 * 1024
var DAY = 86400

function plan(type, fields) {
    const p = { type: type, duration: 30 * DAY, dataQuota: 0, dataUsed: 0, maxDevices: 3, state: 0 }
    for (const key in fields)
        p[key] = fields[key]
    return p
}

var payment = { paymentChannel: "alipay", paymentType: "qrcode", outTradeNo: "KV2026122400000021",
                data: "http://127.0.0.1:9/pay/KV2026122400000021" }

// The demo user: PRO in force with its reset, and the free plan (also of state 0).
function demo() {
    return {
        plans: [plan(1, { dataQuota: 100 * GB, dataUsed: 12 * GB, expiresIn: 25 * DAY, resetIn: 18 * DAY }),
                plan(0, { duration: -1, resetIn: 18 * DAY })],
        offers: { "1": [{ type: 2, amount: 1500 }], "0": [{ type: 7, amount: 100 }] },
        payment: payment
    }
}

// LITE with two offers, an expired PRO, an unlimited plan waiting.
function mixed() {
    return {
        plans: [plan(5, { dataQuota: 50 * GB, dataUsed: 51 * GB, expiresIn: 12 * DAY, resetIn: 6 * DAY }),
                plan(1, { dataQuota: 100 * GB, dataUsed: 3 * GB, expiresIn: -2 * DAY, resetIn: 3 * DAY }),
                plan(2, { duration: 7200, state: 1 })],
        offers: { "5": [{ type: 1, amount: 1200 }, { type: 2, amount: 4000 }], "1": [{ type: 2, amount: 1500 }] },
        payment: payment
    }
}
