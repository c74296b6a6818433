"""Every remote method's answer against the data model the client converts it with: the field names,
their JSON types and the units the screens read (GB, days, seconds, cents), so the stand-in back end
cannot drift from the client unnoticed."""

from datetime import datetime

import pytest
from app import METHODS
from demo_data import SEED_TRADE_NO

ANON = {"id": 0, "token": "0"}


# --- a small schema language ----------------------------------------------------------------------
class Obj:
    """A JSON object with exactly these keys: every required one, optional ones when present."""

    def __init__(self, required, optional=None):
        self.required, self.optional = required, optional or {}


class ListOf:
    def __init__(self, item, min_items=1):
        self.item, self.min_items = item, min_items


class MapOf:
    """A JSON object whose keys pass key_check and whose values follow one schema."""

    def __init__(self, key_check, value):
        self.key_check, self.value = key_check, value


class OneOf:
    def __init__(self, *options):
        self.options = options


class Where:
    """A schema plus a condition on the value, described for the failure message."""

    def __init__(self, schema, check, meaning):
        self.schema, self.check, self.meaning = schema, check, meaning


ANY = object()
NUMBER = "number"  # a JSON number, integral or not (the client truncates)


def problems(value, schema, path="result"):
    """The ways value departs from schema, as readable lines (empty when it conforms)."""
    if schema is ANY:
        return []
    if schema is None:
        return [] if value is None else [f"{path}: expected null, got {value!r}"]
    if schema is NUMBER:
        ok = isinstance(value, (int, float)) and not isinstance(value, bool)
        return [] if ok else [f"{path}: expected a number, got {value!r}"]
    if isinstance(schema, type):
        ok = isinstance(value, schema) and not (schema is int and isinstance(value, bool))
        return [] if ok else [f"{path}: expected {schema.__name__}, got {value!r}"]
    if isinstance(schema, Where):
        found = problems(value, schema.schema, path)
        return found or ([] if schema.check(value) else [f"{path}: {value!r} is not {schema.meaning}"])
    if isinstance(schema, OneOf):
        each = [problems(value, option, path) for option in schema.options]
        return [] if any(not p for p in each) else [f"{path}: matches no form: " + " | ".join(p[0] for p in each)]
    if isinstance(schema, ListOf):
        if not isinstance(value, list):
            return [f"{path}: expected a list, got {value!r}"]
        found = [] if len(value) >= schema.min_items else [f"{path}: fewer than {schema.min_items} items"]
        for i, item in enumerate(value):
            found += problems(item, schema.item, f"{path}[{i}]")
        return found
    if isinstance(schema, MapOf):
        if not isinstance(value, dict):
            return [f"{path}: expected an object, got {value!r}"]
        found = []
        for key, item in value.items():
            if not schema.key_check(key):
                found.append(f"{path}: unexpected key {key!r}")
            found += problems(item, schema.value, f"{path}.{key}")
        return found
    if isinstance(schema, Obj):
        if not isinstance(value, dict):
            return [f"{path}: expected an object, got {value!r}"]
        found = [f"{path}: missing key {k!r}" for k in schema.required if k not in value]
        found += [f"{path}: unexpected key {k!r}" for k in value if k not in schema.required
                  and k not in schema.optional]
        for key, item in value.items():
            sub = schema.required.get(key, schema.optional.get(key, ANY))
            found += problems(item, sub, f"{path}.{key}")
        return found
    raise TypeError(f"unknown schema {schema!r}")


def _iso(text):
    try:
        datetime.fromisoformat(text)
        return True
    except ValueError:
        return False


def _cell(value):
    return isinstance(value, (str, int)) and not isinstance(value, bool) and str(value) != ""


# --- the data models and the units the screens read them in ----------------------------------------
DATE_TIME = Where(str, _iso, "an ISO-8601 date-time")
TIME_TEXT = Where(str, _iso, "a time text the client can read as a time")
OPT_DATE_TIME = OneOf(DATE_TIME, None)
CENTS = Where(int, lambda v: v >= 0, "an amount in cents")
GB_PER_MONTH = Where(int, lambda v: 0 <= v <= 10240, "whole GB per month (not bytes)")
DAYS = Where(int, lambda v: 1 <= v <= 3660, "a validity in days")
SECONDS = Where(int, lambda v: v < 0 or v >= 3600, "a period in seconds (-1: no limit)")
BYTES = Where(NUMBER, lambda v: v >= 0, "a number of bytes")
DIGITS = Where(str, str.isdigit, "a text of digits")
NON_EMPTY = Where(str, bool, "a non-empty text")

NODE = Obj({"id": int, "type": int, "name": str, "region": str, "nodeId": int, "features": str},
           {"address": str, "port": int, "iconUri": OneOf(str, None), "new": int, "planType": int})
PLAN = Obj({"id": int, "type": int, "name": str, "dataQuota": GB_PER_MONTH, "maxDevices": int,
            "validity": DAYS, "price": CENTS, "listPrice": CENTS},
           {"label": OneOf(str, None), "recommended": bool})
USER_PLAN = Obj({"type": int, "duration": SECONDS, "dataQuota": BYTES, "dataUsed": BYTES, "maxDevices": int,
                 "state": int},
                {"dataNextResetAt": OPT_DATE_TIME, "expiresAt": OPT_DATE_TIME})
ORDER = Obj({"id": int, "name": str, "amount": CENTS, "createdAt": DATE_TIME, "state": int, "type": int})
COUPON = Obj({"id": int, "type": int, "state": int, "title": str, "discount": DIGITS, "updatedAt": TIME_TEXT,
              "expiresAt": TIME_TEXT},
             {"amount": CENTS})
TICKET = Obj({"ticketId": int, "title": str, "content": str, "state": int, "createdAt": str, "updatedAt": str})
TICKET_RESP = Obj({"id": int, "type": int, "content": str, "createdAt": str})
DEVICE = Obj({"id": int, "name": str, "platform": int, "updatedAt": DATE_TIME}, {"current": bool})
WEBSITE = Obj({"id": int, "name": str, "nodes": ListOf(int, 0), "imageUri": str, "uri": str})
HELP = Obj({"q": str, "a": str})
BANNER = Obj({"id": int, "imageUri": str, "uri": str})
# (feature, LITE, PRO, PREMIUM); "0" marks an absent feature.
COMPARE_ROW = Where(list, lambda row: len(row) == 4 and isinstance(row[0], str) and row[0] != ""
                    and all(_cell(v) for v in row[1:]), "a row (feature, LITE, PRO, PREMIUM) of texts")
PAYMENT = Obj({"name": str, "amount": CENTS, "paymentChannel": str, "paymentType": str, "outTradeNo": NON_EMPTY,
               "data": NON_EMPTY},
              {"qrData": OneOf(str, None)})
SESSION = Obj({"token": NON_EMPTY, "id": int})
REGISTERED = Obj({"token": NON_EMPTY, "id": int, "isNew": int})
INFO = Obj({"username": str, "email": str, "inviteCode": str, "inviterCode": str, "passwordSet": bool,
            "level": int})
UPGRADE = Obj({}, {"upgradeInfo": MapOf(str.isdigit, ListOf(Obj({"type": int, "amount": CENTS})))})
REDEEMED = Obj({}, {"success_msg": str, "uri": str})
ACQUIRED = Obj({"uri": Where(str, lambda v: v.startswith("ssr://"), "a node link"), "allowPing": bool})
ORDER_STATE = OneOf(None, Obj({}, {"state": OneOf(int, None)}))
COUPON_CHECK = Obj({"coupons": ListOf(COUPON, 0), "id": int})
TICKET_DETAIL = Obj({"ticket": TICKET, "ticket_resps": OneOf(None, ListOf(TICKET_RESP, 0))})
REPLIES = OneOf(None, ListOf(TICKET_RESP, 0))
SHARE = Obj({"message": str, "rules": str}, {"url": str, "inviteUsers": int, "rewards": int})
CONFIG = Obj({"officialUrl": str, "websiteEnabled": bool, "ncPingUrl": str, "ncDownloadUrl1": str,
              "ncDownloadUrl2": str, "apis": str, "secure_url": OneOf(str, None)})
SUPPORT = Obj({"officialUrl": str, "groupUrl": str, "email": str, "onlineEnabled": bool})
RELEASE = OneOf(None, Obj({"name": str, "notes": str, "uri": str, "type": int, "force": bool}))


# --- what each call needs before it is made ----------------------------------------------------------
class Ctx:
    """One call's back end and session; helpers set up the state a method needs."""

    def __init__(self, backend, session, udid):
        self.backend, self.session, self.udid = backend, session, udid

    def result(self, ver, module, method, params=None):
        return self.backend.result(ver, module, method, params, session=self.session, udid=self.udid)

    def mailed_code(self, email, type_):
        self.result("v1", "users", "send_code", {"email": email, "type": type_})
        return self.backend.control("email_code", method="GET", query={"email": email})["code"]

    def ticket_id(self):
        return str(self.result("v1", "tickets", "tickets_list")[0]["ticketId"])


def _confirmed_reset(ctx):
    code = ctx.mailed_code("demo@kivo.test", 1)
    ctx.result("v1", "users", "confirm_code", {"email": "demo@kivo.test", "code": code, "type": 1})
    return {"email": "demo@kivo.test", "new_password": "kivo1234"}


def _other_device(ctx):
    devices = ctx.result("v1", "users", "devices")
    return {"device_id": next(d["id"] for d in devices if not d.get("current"))}


def _first_node(ctx):
    node = ctx.result("v2", "nodes", "list")[0]["items"][0]
    return {"node_id": node["id"], "inode_id": node["nodeId"]}


def _unpaid_order(ctx):
    return {"order_id": next(o["id"] for o in ctx.result("v2", "orders", "list") if o["state"] == 1)}


def _released(ctx):
    ctx.backend.control("version", {"answer": {"name": "1.1", "notes": "修正問題", "uri": "https://www.kivo.test/dl",
                                               "type": 0, "force": False}})


def _fixed(params):
    return lambda ctx: params


# Who calls: "anon" (no session), "demo" (account 10001), "new" (a fresh one-click account).
# id, version, module, method, caller, parameters (a function of the call context), answer schema
CASES = [
    ("users.udid", "v1", "users", "udid", "anon", _fixed({"fingerprint": "shape-fingerprint"}), NON_EMPTY),
    ("users.register", "v1", "users", "register", "anon", _fixed(None), REGISTERED),
    ("users.login", "v1", "users", "login", "anon",
     _fixed({"username": "demo@kivo.test", "password": "kivo1234"}), SESSION),
    ("users.login_by_trade_no", "v1", "users", "login_by_trade_no", "anon",
     _fixed({"trade_no": SEED_TRADE_NO}), SESSION),
    ("users.reset_password_by_trade_no", "v1", "users", "reset_password_by_trade_no", "anon",
     _fixed({"trade_no": SEED_TRADE_NO, "new_password": "kivo1234"}), SESSION),
    ("users.reset_password_by_email", "v1", "users", "reset_password_by_email", "anon", _confirmed_reset, SESSION),
    ("users.send_code", "v1", "users", "send_code", "new", _fixed({"email": "shape@kivo.test", "type": 0}), ANY),
    ("users.confirm_code", "v1", "users", "confirm_code", "new",
     lambda ctx: {"email": "shape@kivo.test", "code": ctx.mailed_code("shape@kivo.test", 0), "type": 0}, ANY),
    ("users.change_password", "v1", "users", "change_password", "demo",
     _fixed({"new_password": "kivo5678", "password": "kivo1234"}), SESSION),
    ("users.change_password first", "v1", "users", "change_password", "new", _fixed({"new_password": "kivo5678"}),
     SESSION),
    ("users.bind_inviter", "v1", "users", "bind_inviter", "new", _fixed({"inviter_code": "KIVODEMO"}), ANY),
    ("users.redeem_code", "v2", "users", "redeem_code", "demo", _fixed({"redeem_code": "KIVO2024"}), REDEEMED),
    ("users.redeem_code without route", "v2", "users", "redeem_code", "demo", _fixed({"redeem_code": "KIVOGIFT"}),
     REDEEMED),
    ("users.info", "v1", "users", "info", "demo", _fixed(None), INFO),
    ("users.plans", "v2", "users", "plans", "demo", _fixed(None), ListOf(USER_PLAN)),
    ("users.plans trial", "v2", "users", "plans", "new", _fixed(None), ListOf(USER_PLAN)),
    ("users.upgrade", "v2", "users", "upgrade", "demo", _fixed(None), UPGRADE),
    ("users.devices", "v1", "users", "devices", "demo", _fixed(None), ListOf(DEVICE)),
    ("users.delete_device", "v1", "users", "delete_device", "demo", _other_device, ANY),
    ("users.logout", "v1", "users", "logout", "demo", _fixed(None), ANY),
    ("nodes.list", "v2", "nodes", "list", "demo", _fixed(None), ListOf(Obj({"name": str, "items": ListOf(NODE)}))),
    ("nodes.recommended", "v2", "nodes", "recommended", "demo", _fixed(None), OneOf(NODE, None, Obj({}))),
    ("nodes.acquire", "v2", "nodes", "acquire", "demo", _first_node, ACQUIRED),
    ("plans.list", "v2", "plans", "list", "demo", _fixed(None), ListOf(PLAN)),
    ("plans.compare", "v2", "plans", "compare", "demo", _fixed(None), ListOf(COMPARE_ROW)),
    ("orders.list", "v2", "orders", "list", "demo", _fixed(None), ListOf(ORDER)),
    ("orders.create", "v1", "orders", "create", "demo", _fixed({"plan_id": 4, "user_coupon_id": 0}), PAYMENT),
    ("orders.create_upgrade", "v1", "orders", "create_upgrade", "demo",
     _fixed({"type": 1, "upgrade_type": 2, "amount": 1500}), PAYMENT),
    ("orders.repay", "v1", "orders", "repay", "demo", _unpaid_order, PAYMENT),
    ("orders.query", "v1", "orders", "query", "demo", _fixed({"out_trade_no": SEED_TRADE_NO, "force": "true"}),
     ORDER_STATE),
    ("coupons.list", "v1", "coupons", "list", "demo", _fixed({"unfilter": 1}), ListOf(COUPON)),
    ("coupons.list usable", "v1", "coupons", "list", "demo", _fixed({"unfilter": 0}), ListOf(COUPON)),
    ("coupons.check", "v1", "coupons", "check", "demo", _fixed({"coupon_id": 0}), COUPON_CHECK),
    ("tickets.tickets_list", "v1", "tickets", "tickets_list", "demo", _fixed(None), ListOf(TICKET)),
    ("tickets.tickets_detail", "v1", "tickets", "tickets_detail", "demo", lambda ctx: {"ticket_id": ctx.ticket_id()},
     TICKET_DETAIL),
    ("tickets.create", "v1", "tickets", "create", "demo", _fixed({"type": 1, "title": "連不上", "content": "詳情"}),
     ANY),
    ("tickets.reply", "v1", "tickets", "reply", "demo",
     lambda ctx: {"ticket_id": ctx.ticket_id(), "content": "補充"}, REPLIES),
    ("tickets.close", "v1", "tickets", "close", "demo", lambda ctx: {"ticket_id": ctx.ticket_id()}, ANY),
    ("share.info", "v1", "share", "info", "demo", _fixed({"invite_code": "KIVODEMO"}), SHARE),
    ("system.config", "v1", "system", "config", "demo", _fixed(None), CONFIG),
    ("system.support", "v1", "system", "support", "demo", _fixed(None), SUPPORT),
    ("system.support probe", "v1", "system", "support", "demo", _fixed({"test": 1}), ANY),
    ("system.check_version", "v1", "system", "check_version", "demo", _fixed(None), RELEASE),
    ("system.check_version released", "v1", "system", "check_version", "demo", _released, RELEASE),
    ("system.ads", "v1", "system", "ads", "demo", _fixed({}), ListOf(BANNER)),
    ("system.websites", "v1", "system", "websites", "demo", _fixed({}), ListOf(WEBSITE)),
    ("system.helps", "v1", "system", "helps", "demo", _fixed(None), ListOf(HELP)),
]


def _caller(backend, kind):
    udid = f"shape-{kind}"
    if kind == "demo":
        session = backend.result("v1", "users", "login", {"username": "10001", "password": "kivo1234"},
                                 session=ANON, udid=udid)
        return session, udid
    if kind == "new":
        return backend.register(udid), udid
    return ANON, udid


@pytest.mark.parametrize("ver,module,method,caller,params,schema", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_answer_follows_the_data_model(fresh, ver, module, method, caller, params, schema):
    session, udid = _caller(fresh, caller)
    ctx = Ctx(fresh, session, udid)
    answer = ctx.result(ver, module, method, params(ctx))
    found = problems(answer, schema)
    assert not found, "\n".join(found)


def test_the_table_names_every_method_the_back_end_serves():
    served = {(module, method, ver) for (module, method), entry in METHODS.items() for ver in entry.versions}
    assert {(c[2], c[3], c[1]) for c in CASES} == served


@pytest.mark.parametrize("answer,schema,expected", [
    ({"dataQuota": 107374182400}, Obj({"dataQuota": GB_PER_MONTH}), "is not whole GB per month"),
    ({"duration": 30}, Obj({"duration": SECONDS}), "is not a period in seconds"),
    ([["", "免費", "LITE", "PRO", "PREMIUM"]], ListOf(COMPARE_ROW), "is not a row"),
    ([["串流", False, True, True]], ListOf(COMPARE_ROW), "is not a row"),
    ({"id": True}, Obj({"id": int}), "expected int"),
    ({"id": 1, "extra": 2}, Obj({"id": int}), "unexpected key 'extra'"),
    ({}, Obj({"id": int}), "missing key 'id'"),
    ({"createdAt": "yesterday"}, Obj({"createdAt": DATE_TIME}), "is not an ISO-8601 date-time"),
    ([], ListOf(HELP), "fewer than 1 items"),
    ({"upgradeInfo": {"PRO": []}}, UPGRADE, "unexpected key 'PRO'"),
], ids=["quota in bytes", "duration in days", "header row", "boolean cells", "boolean for integer", "extra key",
        "missing key", "unreadable date", "empty list", "plan type key not decimal"])
def test_the_checker_catches_the_drifts_it_guards_against(answer, schema, expected):
    assert any(expected in line for line in problems(answer, schema))
