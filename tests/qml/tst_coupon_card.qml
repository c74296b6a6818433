import QtQuick
import QtTest
import Kivo
import "qrc:/qml/pages/widget"

Item {
    id: root
    width: 400
    height: 200

    Component {
        id: card
        CouponCard { width: 360 }
    }

    TestCase {
        name: "CouponCard"
        when: windowShown

        function coupon(expiresAt) {
            return { id: 1, type: 0, state: 0, title: "新人券", discount: "500", amount: 0, expiresAt: expiresAt }
        }

        function test_expiryText_data() {
            const hour = 3600 * 1000
            return [
                { tag: "bare date, past", expiresAt: "2024-06-01", text: "已過期" },
                { tag: "UTC date-time", expiresAt: "2999-06-01T12:00:00Z", text: "2999-06-01到期" },
                { tag: "offset date-time", expiresAt: "2999-06-01T12:00:00+08:00", text: "2999-06-01到期" },
                { tag: "space and fraction", expiresAt: "2999-06-01 12:00:00.000", text: "2999-06-01到期" },
                { tag: "compact date", expiresAt: "29990601", text: "2999-06-01到期" },
                { tag: "in three hours", expiresAt: new Date(Date.now() + 3 * hour).toISOString(), text: "今日到期" },
                { tag: "a minute ago", expiresAt: new Date(Date.now() - 60 * 1000).toISOString(), text: "已過期" },
                { tag: "garbage", expiresAt: "garbage", text: "" },
                { tag: "empty", expiresAt: "", text: "" },
            ]
        }
        function test_expiryText(data) {
            const view = createTemporaryObject(card, root, { coupon: coupon(data.expiresAt) })
            compare(findChild(view, "statusText").text, data.text)
        }

        // A card that cannot be used and whose expiry is unreadable is not taken for expired.
        function test_unreadableExpiryIsNotExpired() {
            const view = createTemporaryObject(card, root, { coupon: coupon("garbage"), active: false })
            compare(findChild(view, "statusText").text, "不符合使用條件")
        }

        // A bare date is local midnight, as the models read it (JavaScript would read UTC).
        function test_bareDateIsLocalMidnight() {
            compare(TimeTexts.moment("2024-06-01").getTime(), new Date(2024, 5, 1).getTime())
            compare(TimeTexts.moment("garbage"), undefined)
        }
    }
}
