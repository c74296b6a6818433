"""The flows a client runs: one-click account, plans, orders and payment, e-mail codes."""

import methods_orders
import pytest
from store import Store

GB = 1024 ** 3


def test_register_info_plans_order_pay(fresh):
    session = fresh.register("dev-flow")
    assert session["isNew"] == 1 and isinstance(session["id"], int) and session["token"]
    again = fresh.register("dev-flow")
    assert again["isNew"] == 0 and again["id"] == session["id"]
    session = again  # registering again opened a new session for the device

    info = fresh.result("v1", "users", "info", session=session, udid="dev-flow")
    assert info == {"username": str(session["id"]), "email": "", "inviteCode": info["inviteCode"],
                    "inviterCode": "", "passwordSet": False, "level": 4}
    plans = fresh.result("v2", "users", "plans", session=session, udid="dev-flow")
    assert [p["type"] for p in plans] == [4, 0] and plans[0]["state"] == 0  # trial first: can connect

    catalogue = fresh.result("v2", "plans", "list")
    pro = next(p for p in catalogue if p["type"] == 1)
    coupons = fresh.result("v1", "coupons", "list", {"unfilter": 0}, session=session, udid="dev-flow")
    payment = fresh.result("v1", "orders", "create", {"plan_id": pro["id"], "user_coupon_id": coupons[0]["id"]},
                           session=session, udid="dev-flow")
    assert payment["amount"] == pro["price"] - int(coupons[0]["discount"])
    assert set(payment) == {"name", "amount", "paymentChannel", "paymentType", "outTradeNo", "data", "qrData"}

    query = {"out_trade_no": payment["outTradeNo"], "force": "false"}
    assert fresh.result("v1", "orders", "query", query, session=session, udid="dev-flow") == {"state": 1}
    fresh.control("pay_order", {"out_trade_no": payment["outTradeNo"]})
    assert fresh.result("v1", "orders", "query", query, session=session, udid="dev-flow") == {"state": 2}

    plans = fresh.result("v2", "users", "plans", session=session, udid="dev-flow")
    assert plans[0]["type"] == 1 and plans[0]["state"] == 0 and plans[0]["dataQuota"] == 100 * GB
    assert [p["state"] for p in plans if p["type"] == 4] == [2]  # the trial ended
    orders = fresh.result("v2", "orders", "list", session=session, udid="dev-flow")
    assert [(o["name"], o["state"]) for o in orders] == [(pro["name"], 2)]
    status, answer = fresh.call("v1", "orders", "repay", {"order_id": orders[0]["id"]}, session=session,
                                udid="dev-flow")
    assert (status, answer["error"]["code"]) == (403, -403)


def test_order_pays_itself_after_the_auto_pay_delay(fresh):
    session = fresh.register("dev-auto")
    fresh.control("auto_pay", {"seconds": 0})
    payment = fresh.result("v1", "orders", "create", {"plan_id": 2, "user_coupon_id": 0}, session=session,
                           udid="dev-auto")
    assert fresh.result("v1", "orders", "query", {"out_trade_no": payment["outTradeNo"], "force": "true"},
                        session=session, udid="dev-auto") == {"state": 2}


def test_upgrade_offer_and_order(fresh):
    session = fresh.result("v1", "users", "login", {"username": "10001", "password": "kivo1234"},
                           session={"id": 0, "token": "0"})
    offers = fresh.result("v2", "users", "upgrade", session=session)
    assert offers == {"upgradeInfo": {"1": [{"type": 2, "amount": 1500}]}}
    payment = fresh.result("v1", "orders", "create_upgrade", {"type": 1, "upgrade_type": 2, "amount": 1500},
                           session=session)
    fresh.control("pay_order", {"out_trade_no": payment["outTradeNo"]})
    assert fresh.result("v2", "users", "plans", session=session)[0]["type"] == 2
    status, answer = fresh.call("v1", "orders", "create_upgrade", {"type": 1, "upgrade_type": 2, "amount": 1},
                                session=session)
    assert answer["error"]["code"] == -404


def test_email_bind_then_password_reset_by_email(fresh):
    session = fresh.register("dev-mail")
    fresh.result("v1", "users", "send_code", {"email": "new@kivo.test", "type": 0}, session=session, udid="dev-mail")
    code = fresh.control("email_code", method="GET", query={"email": "new@kivo.test"})["code"]
    status, answer = fresh.call("v1", "users", "send_code", {"email": "new@kivo.test", "type": 0},
                                session=session, udid="dev-mail")
    assert answer["error"]["code"] == -403  # resent too soon
    fresh.result("v1", "users", "confirm_code", {"email": "new@kivo.test", "code": code, "type": 0},
                 session=session, udid="dev-mail")
    assert fresh.result("v1", "users", "info", session=session, udid="dev-mail")["email"] == "new@kivo.test"

    # Recovery runs without a session: type 1 carries neither id nor token.
    fresh.control("requests", method="DELETE")
    fresh.result("v1", "users", "send_code", {"email": "new@kivo.test", "type": 1}, udid="dev-other")
    sent = fresh.control("requests", method="GET", query={"path": "/api/v1/users/send_code"})
    assert len(sent) == 1 and "id" not in sent[0]["query"] and "token" not in sent[0]["query"]
    code = fresh.control("email_code", method="GET", query={"email": "new@kivo.test"})["code"]
    wrong = "000000" if code != "000000" else "111111"
    status, answer = fresh.call("v1", "users", "confirm_code", {"email": "new@kivo.test", "code": wrong, "type": 1},
                                udid="dev-other")
    assert answer["error"]["code"] == -403
    fresh.result("v1", "users", "confirm_code", {"email": "new@kivo.test", "code": code, "type": 1},
                 udid="dev-other")
    # The confirmation belongs to the device that proved the address.
    status, answer = fresh.call("v1", "users", "reset_password_by_email",
                                {"email": "new@kivo.test", "new_password": "stolen99"}, udid="dev-thief")
    assert answer["error"]["code"] == -403
    reset = fresh.result("v1", "users", "reset_password_by_email", {"email": "new@kivo.test",
                                                                    "new_password": "secret99"}, udid="dev-other")
    assert reset["id"] == session["id"]
    login = fresh.result("v1", "users", "login", {"username": "new@kivo.test", "password": "secret99"},
                         session={"id": 0, "token": "0"}, udid="dev-third")
    assert login["id"] == session["id"]
    devices = fresh.result("v1", "users", "devices", session=login, udid="dev-third")
    assert sorted(d["current"] for d in devices) == [False, False, True]


def test_tickets_redeem_and_inviter(fresh):
    session = fresh.register("dev-misc")
    fresh.result("v1", "tickets", "create", {"type": 1, "title": "無法連線", "content": "香港 01 連不上"},
                 session=session, udid="dev-misc")
    ticket = fresh.result("v1", "tickets", "tickets_list", session=session, udid="dev-misc")[0]
    replies = fresh.result("v1", "tickets", "reply", {"ticket_id": str(ticket["ticketId"]), "content": "補充"},
                           session=session, udid="dev-misc")
    assert [(r["type"], r["content"]) for r in replies] == [(0, "補充")]
    fresh.control("ticket_reply", {"id": session["id"], "ticket_id": ticket["ticketId"], "content": "已處理"})
    detail = fresh.result("v1", "tickets", "tickets_detail", {"ticket_id": str(ticket["ticketId"])},
                          session=session, udid="dev-misc")
    assert detail["ticket"]["state"] == 1 and len(detail["ticket_resps"]) == 2

    redeemed = fresh.result("v2", "users", "redeem_code", {"redeem_code": "kivo2024"}, session=session,
                            udid="dev-misc")
    assert redeemed["uri"] == "/personal/plans"
    for code, expected in (("KIVO2024", -409), ("EXPIRED01", -410), ("NOSUCH99", -404)):
        status, answer = fresh.call("v2", "users", "redeem_code", {"redeem_code": code}, session=session,
                                    udid="dev-misc")
        assert answer["error"]["code"] == expected, code

    for code, expected in (("ZZZZZZ", -404), ("KIVODEMO", None), ("KIVOTRIAL", -403)):
        status, answer = fresh.call("v1", "users", "bind_inviter", {"inviter_code": code}, session=session,
                                    udid="dev-misc")
        assert (answer.get("error") or {}).get("code") == expected, code


def _demo(backend):
    return backend.result("v1", "users", "login", {"username": "10001", "password": "kivo1234"},
                          session={"id": 0, "token": "0"})


def _buy(backend, session, plan_id):
    payment = backend.result("v1", "orders", "create", {"plan_id": plan_id, "user_coupon_id": 0}, session=session)
    backend.control("pay_order", {"out_trade_no": payment["outTradeNo"]})


@pytest.mark.parametrize("plan_id,current_type,quota_gb,level", [
    (7, 2, 300, 2),    # PREMIUM replaces PRO as the plan in force
    (9, 1, 150, 1),    # a 50 GB data pack tops up the PRO quota
    (2, 5, 50, 5),     # LITE
], ids=["premium", "data pack", "lite"])
def test_a_paid_plan_sets_the_quota_in_bytes_and_the_level(fresh, plan_id, current_type, quota_gb, level):
    session = _demo(fresh)
    _buy(fresh, session, plan_id)
    current = next(p for p in fresh.result("v2", "users", "plans", session=session) if p["state"] == 0)
    assert (current["type"], current["dataQuota"]) == (current_type, quota_gb * GB)
    assert fresh.result("v1", "users", "info", session=session)["level"] == level


@pytest.mark.parametrize("price,coupon_type,discount,minimum,paid", [
    (1999, 1, "85", 0, 1700),     # 15 % off, the saving rounded down as the plan card shows it
    (3000, 0, "5000", 0, 0),      # more off than the price
    (3000, 0, "500", 1000, 2500),
])
def test_coupon_price_matches_what_the_client_shows(price, coupon_type, discount, minimum, paid):
    store = Store()
    user = store.users[10001]
    coupon = store.add_coupon(user, coupon_type, "t", discount, minimum, store.now() + 3600)
    assert methods_orders._discounted(store, user, price, coupon["id"]) == (paid, coupon)


def test_payment_style_and_recovery_by_paid_orders_only(fresh):
    session = _demo(fresh)
    fresh.control("payment", {"paymentChannel": "wechatpay", "paymentType": "h5", "qrData": False})
    payment = fresh.result("v1", "orders", "create", {"plan_id": 4, "user_coupon_id": 0}, session=session)
    assert (payment["paymentChannel"], payment["paymentType"], payment["qrData"]) == ("wechatpay", "h5", None)
    status, answer = fresh.call("v1", "users", "login_by_trade_no", {"trade_no": payment["outTradeNo"]})
    assert answer["error"]["code"] == -404  # not paid: proves nothing
    fresh.control("pay_order", {"out_trade_no": payment["outTradeNo"]})
    assert fresh.result("v1", "users", "login_by_trade_no", {"trade_no": payment["outTradeNo"]})["id"] == 10001


def test_reply_opens_a_closed_ticket_again_and_quiet_redeem_answers_nothing(fresh):
    session = _demo(fresh)
    closed = next(t for t in fresh.result("v1", "tickets", "tickets_list", session=session) if t["state"] == 2)
    fresh.result("v1", "tickets", "reply", {"ticket_id": str(closed["ticketId"]), "content": "又出現了"},
                 session=session)
    detail = fresh.result("v1", "tickets", "tickets_detail", {"ticket_id": str(closed["ticketId"])}, session=session)
    assert detail["ticket"]["state"] == 0
    assert fresh.result("v2", "users", "redeem_code", {"redeem_code": "KIVOGIFT"}, session=session) == {}


def test_tickets_control_replaces_the_list_in_order_with_states_replies_and_texts_as_sent(fresh):
    session = _demo(fresh)
    ids = fresh.control("tickets", {"id": session["id"], "tickets": [
        {"title": "  前後有空格  ", "content": "第一行\n第二行", "state": 5},
        {"title": "已關閉", "content": "c", "state": 2, "replies": [{"type": 0, "content": "我"}, {"content": "客服"}]},
        {"title": "等待中", "content": "c"}]})
    listed = fresh.result("v1", "tickets", "tickets_list", session=session)
    assert [t["ticketId"] for t in listed] == ids
    assert [(t["title"], t["state"]) for t in listed] == [("  前後有空格  ", 5), ("已關閉", 2), ("等待中", 0)]
    detail = fresh.result("v1", "tickets", "tickets_detail", {"ticket_id": str(ids[1])}, session=session)
    assert detail["ticket"]["state"] == 2
    assert [(r["type"], r["content"]) for r in detail["ticket_resps"]] == [(0, "我"), (1, "客服")]
    fresh.result("v1", "tickets", "create", {"type": 3, "title": " 標題 ", "content": " 描述 "}, session=session)
    assert fresh.result("v1", "tickets", "tickets_list", session=session)[0]["title"] == " 標題 "
    fresh.control("tickets", {"id": session["id"], "tickets": []})
    assert fresh.result("v1", "tickets", "tickets_list", session=session) == []


def _confirm_reset(backend, email, udid):
    backend.result("v1", "users", "send_code", {"email": email, "type": 1}, udid=udid)
    code = backend.control("email_code", method="GET", query={"email": email})["code"]
    backend.result("v1", "users", "confirm_code", {"email": email, "code": code, "type": 1}, udid=udid)


def _can_login(backend, email, password):
    status, answer = backend.call("v1", "users", "login", {"username": email, "password": password},
                                  udid="dev-check")
    return "result" in answer


def test_reset_by_email_confirmation_is_single_use_and_ages(fresh):
    session = fresh.register("dev-age")
    fresh.result("v1", "users", "send_code", {"email": "age@kivo.test", "type": 0}, session=session, udid="dev-age")
    code = fresh.control("email_code", method="GET", query={"email": "age@kivo.test"})["code"]
    fresh.result("v1", "users", "confirm_code", {"email": "age@kivo.test", "code": code, "type": 0},
                 session=session, udid="dev-age")

    _confirm_reset(fresh, "age@kivo.test", "dev-age")
    fresh.result("v1", "users", "reset_password_by_email", {"email": "age@kivo.test", "new_password": "first99"},
                 udid="dev-age")
    status, answer = fresh.call("v1", "users", "reset_password_by_email",
                                {"email": "age@kivo.test", "new_password": "again99"}, udid="dev-age")
    assert answer["error"]["code"] == -403  # used once

    fresh.control("clock", {"advance": 60})  # past the resend cooldown
    _confirm_reset(fresh, "age@kivo.test", "dev-age")
    fresh.control("clock", {"advance": 601})
    status, answer = fresh.call("v1", "users", "reset_password_by_email",
                                {"email": "age@kivo.test", "new_password": "late9999"}, udid="dev-age")
    assert answer["error"]["code"] == -403
    assert _can_login(fresh, "age@kivo.test", "first99")


@pytest.mark.parametrize("method, params", [
    ("reset_password_by_email", {"email": "noudid@kivo.test", "new_password": "changed9"}),
    ("reset_password_by_trade_no", {"trade_no": "unknown", "new_password": "changed9"}),
])
def test_reset_without_device_identifier_changes_nothing(fresh, method, params):
    session = fresh.register("dev-noudid")
    fresh.result("v1", "users", "send_code", {"email": "noudid@kivo.test", "type": 0}, session=session,
                 udid="dev-noudid")
    code = fresh.control("email_code", method="GET", query={"email": "noudid@kivo.test"})["code"]
    fresh.result("v1", "users", "confirm_code", {"email": "noudid@kivo.test", "code": code, "type": 0},
                 session=session, udid="dev-noudid")
    fresh.result("v1", "users", "change_password", {"new_password": "before99"}, session=session, udid="dev-noudid")
    status, answer = fresh.call("v1", "users", method, params, udid="0")
    assert answer["error"]["code"] == -400
    assert _can_login(fresh, "noudid@kivo.test", "before99")


def test_control_adds_devices_and_the_clock_moves_forward_only(fresh):
    session = fresh.register("dev-list")
    added = fresh.control("devices", {"id": session["id"], "devices": [
        {"name": "Pixel", "platform": 1}, {"name": "x" * 80, "platform": 7, "updatedAt": 1700000000}]})
    assert len(added) == 2
    listed = fresh.result("v1", "users", "devices", {"force_refresh": "true"}, session=session, udid="dev-list")
    assert sorted((d["platform"], d["current"]) for d in listed) == [(1, False), (3, True), (7, False)]
    assert next(d for d in listed if d["platform"] == 7)["updatedAt"] == "2023-11-14T22:13:20Z"
    status, data = fresh.raw("POST", "/_control/clock", body=b'{"advance": -5}')
    assert status == 400
