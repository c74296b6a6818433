// Orders as the server lists them: every state, newest first.
.pragma library

function demo() {
    return {
        "orders": [
            {"id": 14, "name": "PRO 月付", "amount": 3000, "createdAt": "2024-12-24T09:12:05", "state": 1, "type": 1},
            {"id": 13, "name": "PREMIUM 年付（尊享 IPLC 專線）", "amount": 58800, "createdAt": "2024-12-20T21:40:33",
             "state": 2, "type": 2},
            {"id": 12, "name": "LITE 月付", "amount": 1800, "createdAt": "2024-11-02T08:03:51", "state": 4, "type": 5},
            {"id": 11, "name": "PRO 季付", "amount": 8400, "createdAt": "2024-10-15T13:27:09", "state": 3, "type": 1},
            {"id": 10, "name": "流量包 50GB", "amount": 1200, "createdAt": "2024-09-01T18:00:00", "state": 5, "type": 3}
        ],
        "repay": {"paymentChannel": "alipay", "paymentType": "qrcode", "outTradeNo": "KV2024122400000014",
                  "data": "https://pay.kivo.test/pay/KV2024122400000014"}
    }
}
