"""Module users: device identifiers, accounts, sessions, e-mail codes, devices, plans, rewards."""

import hashlib
import logging
import re

import demo_data
from api_error import ApiError, bad_param
from rpc_registry import rpc
from store import iso_utc

log = logging.getLogger("backend")
EMAIL_RE = re.compile(r"^[^@\s]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}$")
CODE_RE = re.compile(r"^[A-Z0-9]{6,16}$")
RESET_CONFIRMATION_S = 600


def _email(call):
    email = call.params.text("email").strip()
    if not EMAIL_RE.match(email):
        raise ApiError(-400, "電郵格式錯誤")
    return email


def _code_type(call):
    type_ = call.params.int("type")
    if type_ not in (0, 1, 2, 3):
        raise bad_param("type")
    return type_


def _code_needs_session(params):
    return params.text("type", "").strip() in ("0", "3")


def _new_password(call):
    password = call.params.text("new_password")
    if not 6 <= len(password) <= 16:
        raise ApiError(-400, "密碼長度須為6～16位")
    return password


def _need_udid(call):
    if call.udid in ("", "0"):
        raise ApiError(-400, "缺少設備標識")
    return call.udid


def _session(call, user):
    return call.store.open_session(user, _need_udid(call), call.query.get("os_version", ""))


@rpc("users", "udid", auth=False)
def udid(call):
    fingerprint = call.params.text("fingerprint").strip()
    if not fingerprint:
        raise bad_param("fingerprint")
    known = call.store.udids
    if fingerprint not in known:
        known[fingerprint] = hashlib.sha1(b"kivo-udid:" + fingerprint.encode()).hexdigest()
    return known[fingerprint]


@rpc("users", "register", auth=False)
def register(call):
    store, device = call.store, _need_udid(call)
    uid = store.device_accounts.get(device)
    is_new = 0
    if uid is None or uid not in store.users:
        user = store.new_user()
        store.give_trial(user)
        store.device_accounts[device] = user.id
        is_new = 1
    else:
        user = store.users[uid]
    answer = _session(call, user)
    answer["isNew"] = is_new
    return answer


@rpc("users", "login", auth=False)
def login(call):
    username, password = call.params.text("username"), call.params.text("password")
    user = call.store.find_login(username)
    if user is None or not user.check_password(password):
        raise ApiError(-401, "帳號或密碼錯誤")
    return _session(call, user)


def _order_owner(call):
    """The account that paid the order; an unpaid order proves nothing."""
    trade_no = call.params.text("trade_no").strip()
    order = call.store.orders.get(trade_no)
    if order is None or call.store.refresh_order(order)["state"] != 2:
        raise ApiError(-404, "訂單不存在")
    return call.store.users[order["user"]]


@rpc("users", "login_by_trade_no", auth=False)
def login_by_trade_no(call):
    return _session(call, _order_owner(call))


@rpc("users", "reset_password_by_trade_no", auth=False)
def reset_password_by_trade_no(call):
    password = _new_password(call)
    _need_udid(call)
    user = _order_owner(call)
    user.set_password(password)
    return _session(call, user)


@rpc("users", "reset_password_by_email", auth=False)
def reset_password_by_email(call):
    store = call.store
    email = call.params.text("email", "").strip()
    password = _new_password(call)
    udid_ = _need_udid(call)
    user = store.user_by_email(email) if email else None
    if user is None:
        raise ApiError(-404, "電郵不存在")
    # The confirmation belongs to the device that proved the address, and is used once.
    confirmed = store.reset_confirmed.pop((email.lower(), udid_), None)
    if confirmed is None or store.now() - confirmed > RESET_CONFIRMATION_S:
        raise ApiError(-403, "驗證碼已失效")
    user.set_password(password)
    return _session(call, user)


def _check_email_target(call, type_, email):
    owner = call.store.user_by_email(email)
    if type_ in (0, 3):
        if type_ == 0 and call.user.email:
            raise ApiError(-401, "已經設置了電郵")
        if owner is not None:
            raise ApiError(-406, "此電郵已存在")
    elif owner is None:
        raise ApiError(-401, "電郵未綁定")


@rpc("users", "send_code", auth=_code_needs_session)
def send_code(call):
    type_, email = _code_type(call), _email(call)
    _check_email_target(call, type_, email)
    code = call.store.send_code(email.lower(), type_)
    log.info("[mail] verification code for %s (type %d): %s", email, type_, code)
    return None


@rpc("users", "confirm_code", auth=_code_needs_session)
def confirm_code(call):
    type_, email = _code_type(call), _email(call)
    code = call.params.text("code").strip()
    udid_ = _need_udid(call) if type_ == 1 else None
    _check_email_target(call, type_, email)
    call.store.check_code(email.lower(), type_, code)
    if type_ in (0, 3):
        call.user.email = email
    else:
        call.store.reset_confirmed[(email.lower(), udid_)] = call.store.now()
    return None


@rpc("users", "change_password")
def change_password(call):
    user = call.user
    password = _new_password(call)
    if user.password_hash is not None and not user.check_password(call.params.text("password", "")):
        raise ApiError(-403, "原密碼錯誤")
    user.set_password(password)
    return _session(call, user)


@rpc("users", "bind_inviter")
def bind_inviter(call):
    user, code = call.user, call.params.text("inviter_code").strip().upper()
    if not CODE_RE.match(code):
        raise ApiError(-400, "邀請碼格式錯誤")
    inviter = next((u for u in call.store.users.values() if u.invite_code == code), None)
    if inviter is None:
        raise ApiError(-404, "邀請碼不存在")
    if user.inviter_code or inviter is user:
        raise ApiError(-403, "無法綁定此邀請碼")
    user.inviter_code = code
    inviter.invite_users += 1
    return None


@rpc("users", "redeem_code", versions=("v2",))
def redeem_code(call):
    store, user = call.store, call.user
    code = call.params.text("redeem_code").strip().upper()
    if code in demo_data.EXPIRED_REDEEM_CODES:
        raise ApiError(-410, "兌換碼已過期")
    custom = store.redeem_answers.get(code)
    if custom is not None and "error" in custom:
        raise ApiError(custom["error"]["code"], custom["error"]["message"])
    reward = next((r for r in demo_data.REDEEM_CODES if r[0] == code), None)
    if reward is None and custom is None:
        raise ApiError(-404, "兌換碼不存在")
    if code in store.redeemed:
        raise ApiError(-409, "兌換碼已被使用")
    store.redeemed.add(code)
    if custom is not None:
        return custom["answer"]
    _, kind, value = reward
    if kind == "quiet":
        store.extend_plan(user, 1, value)
        return {}
    if kind == "plan":
        store.extend_plan(user, 1, value)
        return {"success_msg": f"已獲得 {value} 天 PRO 會員", "uri": "/personal/plans"}
    store.add_coupon(user, 0, "兌換碼優惠券", str(value), 0, store.now() + 30 * demo_data.DAY)
    return {"success_msg": f"已獲得 {value // 100} 元優惠券", "uri": "/personal/coupons"}


@rpc("users", "info")
def info(call):
    return call.user.info(call.store.now())


@rpc("users", "plans", versions=("v2",))
def plans(call):
    return [p.wire() for p in call.user.plans]


@rpc("users", "upgrade", versions=("v2",))
def upgrade(call):
    now = call.store.now()
    offers = {}
    for plan in call.user.plans:
        if plan.in_force(now) and plan.type in call.store.upgrades:
            offers[str(plan.type)] = [{"type": t, "amount": a} for t, a in call.store.upgrades[plan.type]]
    return {"upgradeInfo": offers} if offers else {}


@rpc("users", "devices")
def devices(call):
    store, user = call.store, call.user
    mine = [(udid, d) for (uid, udid), d in store.devices.items() if uid == user.id]
    mine.sort(key=lambda item: item[1]["updatedAt"], reverse=True)
    return [{"id": d["id"], "name": d["name"], "platform": d["platform"], "current": udid == call.udid,
             "updatedAt": iso_utc(d["updatedAt"])} for udid, d in mine]


@rpc("users", "delete_device")
def delete_device(call):
    call.store.delete_device(call.user, call.params.int("device_id"))
    return None


@rpc("users", "logout")
def logout(call):
    call.store.end_sessions(token=call.query.get("token"))
    return None
