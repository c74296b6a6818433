import QtQuick
import QtTest
import Kivo
import "qrc:/qml/pages/widget"

// The new-coupon list's height: every card up to three, two and a half cards from four on.
Item {
    id: root
    width: 600
    height: 600

    function coupons(n) {
        const list = []
        for (let id = 1; id <= n; ++id)
            list.push({ id: id, type: 1, state: 0, title: "八折", discount: "80", amount: 0, expiresAt: "2999-01-01", updatedAt: "" })
        return list
    }
    Component {
        id: listComponent
        NewCouponList {}
    }

    TestCase {
        name: "NewCouponList"
        when: windowShown

        function test_height_data() {
            return [
                { tag: "one", count: 1, height: 92 },
                { tag: "two", count: 2, height: 184 },
                { tag: "three", count: 3, height: 276 },
                { tag: "four: two and a half cards", count: 4, height: 230 },
                { tag: "five", count: 5, height: 230 },
            ]
        }
        function test_height(data) {
            const list = createTemporaryObject(listComponent, root, { coupons: root.coupons(data.count) })
            tryCompare(list, "implicitHeight", data.height)
        }
    }
}
