"""Modules orders and coupons: orders with payment maps, upgrades, states and coupons."""

import demo_data
from api_error import ApiError
from rpc_registry import rpc

UPGRADE_NAMES = ("LITE", "PRO", "PREMIUM")


def _discounted(store, user, price, coupon_id):
    if coupon_id == 0:
        return price, None
    coupon = next((c for c in store.user_coupons(user) if c["id"] == coupon_id), None)
    text = coupon["discount"] if coupon is not None else ""
    # Whole numbers only, a percentage (the share still paid) up to 99, as the client ranks them.
    readable = text.isascii() and text.isdigit() and (coupon["type"] == 0 or int(text) <= 99)
    if coupon is None or coupon["state"] != 0 or price < coupon["amount"] or not readable:
        raise ApiError(-404, "優惠券不存在")
    discount = int(text)
    if coupon["type"] == 0:
        return max(0, price - discount), coupon
    # discount is the share still paid, in percent; the saving is rounded down, as the client shows it.
    return price - (100 - discount) * price // 100, coupon


def _payment(call, order):
    pay_url = call.url(f"/pay/{order['out_trade_no']}")
    style = call.store.payment_style
    qr = pay_url if style["qr"] is True else style["qr"]
    payment = {"name": order["name"], "amount": order["amount"], "paymentChannel": style["channel"],
               "paymentType": style["type"], "outTradeNo": order["out_trade_no"], "data": pay_url, "qrData": qr}
    return {key: value for key, value in payment.items() if key not in style["omit"]}


@rpc("orders", "list", versions=("v2",))
def order_list(call):
    return [call.store.order_wire(o) for o in call.store.user_orders(call.user)]


@rpc("orders", "create")
def create(call):
    store = call.store
    plan_id, coupon_id = call.params.int("plan_id"), call.params.int("user_coupon_id")
    plan = store.plan(plan_id)
    if plan is None:
        raise ApiError(-404, "套餐不存在")
    amount, coupon = _discounted(store, call.user, plan["price"], coupon_id)
    order = store.create_order(call.user, plan["name"], amount, plan["type"], ("plan", plan_id), coupon)
    return _payment(call, order)


@rpc("orders", "create_upgrade")
def create_upgrade(call):
    store, user = call.store, call.user
    type_ = call.params.int("type")
    upgrade_type, amount = call.params.int("upgrade_type"), call.params.int("amount")
    holds = any(p.type == type_ and p.in_force(store.now()) for p in user.plans)
    # The amount is the client's: only the server's own offer of the moment is sold.
    offered = (upgrade_type, amount) in store.upgrades.get(type_, [])
    if not holds or not offered or upgrade_type not in demo_data.UPGRADE_TARGET_PLAN_TYPE:
        raise ApiError(-404, "套餐不存在或無法升級")
    target = demo_data.UPGRADE_TARGET_PLAN_TYPE[upgrade_type]
    order = store.create_order(user, f"升級為{UPGRADE_NAMES[upgrade_type]}", amount, target,
                               ("upgrade", (type_, target)))
    return _payment(call, order)


@rpc("orders", "repay")
def repay(call):
    order = call.store.order_by_id(call.user, call.params.int("order_id"))
    if order is None:
        raise ApiError(-404, "訂單不存在")
    if call.store.refresh_order(order)["state"] != 1:
        raise ApiError(-403, "無法支付")
    return _payment(call, order)


@rpc("orders", "query")
def query(call):
    trade_no = call.params.text("out_trade_no").strip()
    call.params.bool("force", False)
    order = call.store.orders.get(trade_no)
    if order is None or order["user"] != call.user.id:
        raise ApiError(-404, "訂單不存在")
    return {"state": call.store.refresh_order(order)["state"]}


@rpc("coupons", "list")
def coupon_list(call):
    unfilter = call.params.int("unfilter", 1)
    coupons = call.store.user_coupons(call.user)
    if not unfilter:
        coupons = [c for c in coupons if c["state"] == 0]
    return [call.store.coupon_wire(c) for c in coupons]


@rpc("coupons", "check")
def coupon_check(call):
    seen = call.params.int("coupon_id")
    coupons = call.store.user_coupons(call.user)
    fresh = [call.store.coupon_wire(c) for c in coupons if c["id"] > seen and c["state"] == 0]
    return {"coupons": fresh, "id": max([seen] + [c["id"] for c in coupons])}
