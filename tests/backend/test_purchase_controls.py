"""The controls that set up a purchase: the catalogue on sale, the comparison rows and a user's coupons."""

import pytest


def _demo(backend):
    return backend.result("v1", "users", "login", {"username": "10001", "password": "kivo1234"},
                          session={"id": 0, "token": "0"})


def _create(backend, session, plan_id, coupon_id):
    return backend.call("v1", "orders", "create", {"plan_id": plan_id, "user_coupon_id": coupon_id}, session=session)


def test_catalogue_replaces_plans_and_comparison_rows_until_reset(fresh):
    fresh.control("catalogue", {"plans": [{"id": 70, "type": 3, "name": "流量包", "dataQuota": 10, "maxDevices": 1,
                                           "validity": 30, "price": 500}],
                                "compare": [["特性", False, True, None], ["短行", "1"]]})
    plans = fresh.result("v2", "plans", "list")
    assert plans == [{"id": 70, "type": 3, "name": "流量包", "dataQuota": 10, "maxDevices": 1, "validity": 30,
                      "price": 500, "listPrice": 500, "label": None}]
    assert fresh.result("v2", "plans", "compare") == [["特性", False, True, None], ["短行", "1"]]
    session = _demo(fresh)
    status, answer = _create(fresh, session, 70, 0)
    assert status == 200 and answer["result"]["amount"] == 500
    status, answer = _create(fresh, session, 6, 0)  # no longer on sale
    assert answer["error"]["code"] == -404
    fresh.control("reset")
    assert any(p["id"] == 6 for p in fresh.result("v2", "plans", "list"))


def test_catalogue_checks_its_fields(fresh):
    status, _ = fresh.raw("POST", "/_control/catalogue", body=b'{"plans": [{"id": 1}]}')
    assert status == 400
    status, _ = fresh.raw("POST", "/_control/catalogue", body=b'{"compare": ["not a row"]}')
    assert status == 400


def test_user_coupons_replace_the_list_with_any_discount_text(fresh):
    session = _demo(fresh)
    ids = fresh.control("user_coupons", {"id": 10001, "coupons": [
        {"type": 1, "discount": "80", "expiresIn": 3600, "title": "八折"},
        {"type": 0, "discount": "500", "expiresIn": 3600, "state": 1, "updatedIn": -60},
        {"type": 1, "discount": "8.5", "expiresIn": 3600},
        {"type": 0, "discount": "300", "expiresIn": -60}]})
    assert len(ids) == 4
    listed = fresh.result("v1", "coupons", "list", {"unfilter": 1}, session=session)
    assert [(c["id"], c["state"], c["discount"]) for c in listed] == [
        (ids[0], 0, "80"), (ids[1], 1, "500"), (ids[2], 0, "8.5"), (ids[3], 2, "300")]
    assert [c["id"] for c in fresh.result("v1", "coupons", "list", {"unfilter": 0}, session=session)] == ids[0:3:2]


@pytest.mark.parametrize("coupon,paid", [
    ({"type": 1, "discount": "80"}, 24000),
    ({"type": 0, "discount": "500", "state": 1}, None),   # used
    ({"type": 1, "discount": "8.5"}, None),               # no whole number: never 100 % off
    ({"type": 1, "discount": "100"}, None),
    ({"type": 0, "discount": ""}, None),
    ({"type": 0, "discount": "300", "expiresIn": -60}, None),
], ids=["eighty percent", "used", "fraction", "hundred", "empty", "expired"])
def test_order_with_a_coupon_of_any_state_and_text(fresh, coupon, paid):
    session = _demo(fresh)
    [coupon_id] = fresh.control("user_coupons", {"id": 10001, "coupons": [dict({"expiresIn": 3600}, **coupon)]})
    status, answer = _create(fresh, session, 6, coupon_id)  # PRO 年付, 30000 cents
    if paid is None:
        assert (status, answer["error"]["code"]) == (404, -404)
    else:
        assert answer["result"]["amount"] == paid


def _unpaid(backend, session):
    return next(o for o in backend.result("v2", "orders", "list", session=session) if o["state"] == 1)


PAGE = object()  # the payment page's own address


def _payment_maps(backend, session):
    """The maps of a new order and of an unpaid order paid again."""
    return [_create(backend, session, 4, 0)[1]["result"],
            backend.result("v1", "orders", "repay", {"order_id": _unpaid(backend, session)["id"]}, session=session)]


@pytest.mark.parametrize("control,qr", [
    ({}, PAGE),
    ({"qrData": True}, PAGE),
    ({"qrData": "weixin://wxpay/bizpayurl?pr=abc"}, "weixin://wxpay/bizpayurl?pr=abc"),
    ({"qrData": None}, None),
    ({"qrData": False}, None),
], ids=["default", "true", "text", "null", "false"])
def test_payment_shapes_every_payment_map(fresh, control, qr):
    session = _demo(fresh)
    fresh.control("payment", dict({"paymentChannel": "unionpay", "paymentType": "qrcode"}, **control))
    for payment in _payment_maps(fresh, session):
        assert (payment["paymentChannel"], payment["paymentType"]) == ("unionpay", "qrcode")
        assert payment["data"].endswith("/pay/" + payment["outTradeNo"])
        assert payment["qrData"] == (payment["data"] if qr is PAGE else qr)


def test_payment_leaves_keys_out(fresh):
    session = _demo(fresh)
    fresh.control("payment", {"paymentChannel": "alipay", "paymentType": "h5", "omit": ["qrData", "amount"]})
    for payment in _payment_maps(fresh, session):
        assert set(payment) == {"name", "paymentChannel", "paymentType", "outTradeNo", "data"}


def test_payment_checks_its_fields(fresh):
    for body in (b'{"paymentChannel": "alipay", "paymentType": "h5", "qrData": 3}',
                 b'{"paymentChannel": "alipay", "paymentType": "h5", "omit": [1]}',
                 b'{"paymentType": "h5"}'):
        status, _ = fresh.raw("POST", "/_control/payment", body=body)
        assert status == 400


def test_order_state_sets_any_state_that_query_and_repay_then_see(fresh):
    session = _demo(fresh)
    trade_no = _create(fresh, session, 4, 0)[1]["result"]["outTradeNo"]
    for state in (3, 4, 7):
        fresh.control("order_state", {"out_trade_no": trade_no, "state": state})
        assert fresh.result("v1", "orders", "query", {"out_trade_no": trade_no, "force": "true"},
                            session=session) == {"state": state}
    order = next(o for o in fresh.result("v2", "orders", "list", session=session) if o["state"] == 7)
    status, answer = fresh.call("v1", "orders", "repay", {"order_id": order["id"]}, session=session)
    assert (status, answer["error"]["code"]) == (403, -403)
    status, _ = fresh.raw("POST", "/_control/order_state", body=b'{"out_trade_no": "none", "state": 3}')
    assert status == 404


def test_demo_orders_cover_every_state(fresh):
    session = _demo(fresh)
    states = sorted(o["state"] for o in fresh.result("v2", "orders", "list", session=session))
    assert states == [1, 1, 2, 3, 4, 5]


def test_upgrades_replace_the_offers_and_what_can_be_ordered(fresh):
    session = _demo(fresh)  # holds PRO (type 1)

    def upgrade(upgrade_type, amount):
        return fresh.call("v1", "orders", "create_upgrade",
                          {"type": 1, "upgrade_type": upgrade_type, "amount": amount}, session=session)

    assert fresh.result("v2", "users", "upgrade", session=session) == {
        "upgradeInfo": {"1": [{"type": 2, "amount": 1500}]}}
    fresh.control("upgrades", {"1": [[2, 1800], [7, 100]], "5": [[1, 900]]})
    assert fresh.result("v2", "users", "upgrade", session=session) == {
        "upgradeInfo": {"1": [{"type": 2, "amount": 1800}, {"type": 7, "amount": 100}]}}
    # The old price is no offer any more; an upgrade type without a plan is never sold.
    for upgrade_type, amount in ((2, 1500), (7, 100)):
        status, answer = upgrade(upgrade_type, amount)
        assert (status, answer["error"]["code"]) == (404, -404)
    status, answer = upgrade(2, 1800)
    assert status == 200 and answer["result"]["amount"] == 1800
    fresh.control("reset")
    session = _demo(fresh)
    assert upgrade(2, 1500)[0] == 200


@pytest.mark.parametrize("body", [b'{"1": [[2]]}', b'{"1": [["2", 100]]}', b'{"x": []}', b'{"1": {}}'])
def test_upgrades_check_their_shape(fresh, body):
    status, _ = fresh.raw("POST", "/_control/upgrades", body=body)
    assert status == 400
