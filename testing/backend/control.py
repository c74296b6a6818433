"""Control endpoints under /_control/ that tests use to steer the server; the client never calls them."""

import json

import methods_catalogue
from api_error import ApiError
from demo_data import DAY
from responses import json_response
from store import UserPlan


def _body(request):
    if not request.body:
        return {}
    try:
        value = json.loads(request.body.decode("utf-8"))
    except (UnicodeDecodeError, json.JSONDecodeError):
        raise ApiError(-400, "control body must be a JSON object", 400) from None
    if not isinstance(value, dict):
        raise ApiError(-400, "control body must be a JSON object", 400)
    return value


def _field(body, name, kind, default=None, required=True):
    if name not in body:
        if required:
            raise ApiError(-400, f"missing field: {name}", 400)
        return default
    value = body[name]
    if value is None and not required:
        return None
    if kind is int and (isinstance(value, bool) or not isinstance(value, int)):
        raise ApiError(-400, f"field {name} must be an integer", 400)
    if kind is not int and not isinstance(value, kind):
        raise ApiError(-400, f"field {name} has the wrong type", 400)
    return value


def _user(app, body):
    user = app.store.users.get(_field(body, "id", int))
    if user is None:
        raise ApiError(-404, "no such user", 404)
    return user


def reset(app, request, body):
    app.reset()


def latency(app, request, body):
    app.faults.set_latency(_field(body, "method", str, "*", False), _field(body, "ms", int))


def fault(app, request, body):
    method = _field(body, "method", str)
    if body.get("clear"):
        app.faults.forced.pop(method, None)
        return
    entry = {}
    for name, kind in (("code", int), ("status", int), ("times", int), ("message", str),
                       ("body", str), ("content_type", str), ("drop", bool)):
        if name in body:
            entry[name] = _field(body, name, kind)
    if "status" in entry and not 100 <= entry["status"] <= 599:
        raise ApiError(-400, "status must be an HTTP status", 400)
    app.faults.forced[method] = entry


def expire_session(app, request, body):
    if "token" in body:
        app.store.end_sessions(token=_field(body, "token", str))
    else:
        app.store.end_sessions(user_id=_user(app, body).id)


def pay_order(app, request, body):
    order = app.store.orders.get(_field(body, "out_trade_no", str))
    if order is None:
        raise ApiError(-404, "no such order", 404)
    app.store.pay(order)
    return {"state": order["state"]}


def auto_pay(app, request, body):
    app.store.auto_pay_s = _field(body, "seconds", int, None, False)


def payment(app, request, body):
    """qrData: true (the payment page's address, the default), a text, or false/null (null sent);
    omit: keys left out of the payment map."""
    qr = body.get("qrData", True)
    if not isinstance(qr, (bool, str)) and qr is not None:
        raise ApiError(-400, "field qrData must be a boolean, a text or null", 400)
    omit = _field(body, "omit", list, [], False)
    if not all(isinstance(key, str) for key in omit):
        raise ApiError(-400, "field omit must list key names", 400)
    app.store.payment_style = {"channel": _field(body, "paymentChannel", str),
                               "type": _field(body, "paymentType", str),
                               "qr": None if qr is False else qr, "omit": omit}


def order_state(app, request, body):
    """Puts an order in any state (cancelled, refunded, or one the client has no text for)."""
    order = app.store.orders.get(_field(body, "out_trade_no", str))
    if order is None:
        raise ApiError(-404, "no such order", 404)
    order["state"] = _field(body, "state", int)


def email_code(app, request, body):
    entry = app.store.last_codes.get(request.query.get("email", "").strip().lower())
    if entry is None:
        raise ApiError(-404, "no code sent to this address", 404)
    return entry


def requests(app, request, body):
    if request.method == "DELETE":
        app.requests.clear()
        return None
    prefix = request.query.get("path", "")
    return [e for e in app.requests.entries if e["path"].startswith(prefix)]


def echo_delay(app, request, body):
    app.echo_delays.set(_field(body, "ms", int), _field(body, "node_id", int, None, False),
                        _field(body, "drop_every", int, 0, False))


def allow_ping(app, request, body):
    node_id = _field(body, "node_id", int)
    if _field(body, "allow", bool):
        app.fleet.no_ping.discard(node_id)
    else:
        app.fleet.no_ping.add(node_id)


def link_duration(app, request, body):
    app.fleet.link_duration_s = _field(body, "seconds", int)


def link_server(app, request, body):
    # A host name for the links (the test bed's resolvers know it); null goes back to the address.
    server = _field(body, "server", str, None, False)
    if server is not None and (not server or len(server) > 253 or any(c in server for c in ":/?#@ ")):
        raise ApiError(-400, "server must be a host name", 400)
    app.fleet.link_server = server


def echo_peers(app, request, body):
    if request.method == "DELETE":
        app.echo_delays.peers.clear()
        return None
    return list(app.echo_delays.peers)


def dns(app, request, body):
    records = _field(body, "records", list)
    for record in records:
        if not isinstance(record, dict) or not isinstance(record.get("type"), int) \
                or not isinstance(record.get("data"), str):
            raise ApiError(-400, "records need an integer type and a text data", 400)
    app.zone.set(_field(body, "name", str), records)


def doh_fault(app, request, body):
    """Makes one DoH path fail: drop the connection, answer no address, or answer an HTTP status."""
    path = _field(body, "path", str)
    if path not in ("/dns-query", "/resolve"):
        raise ApiError(-400, "path must be /dns-query or /resolve", 400)
    if body.get("clear"):
        app.faults.doh.pop(path, None)
        return
    mode = _field(body, "mode", str)
    if mode not in ("drop", "empty", "status"):
        raise ApiError(-400, "mode must be drop, empty or status", 400)
    entry = {"mode": mode}
    if mode == "status":
        entry["status"] = _field(body, "status", int)
        if not 100 <= entry["status"] <= 599:
            raise ApiError(-400, "status must be an HTTP status", 400)
    app.faults.doh[path] = entry


def config(app, request, body):
    methods_catalogue.CONFIG.update(body)


def support(app, request, body):
    """Replaces the support answer: any JSON value under "answer" (an object, null, ...)."""
    if "answer" not in body:
        raise ApiError(-400, "missing field: answer", 400)
    methods_catalogue.SUPPORT["answer"] = body["answer"]


def helps(app, request, body):
    items = _field(body, "items", list)
    for item in items:
        if not isinstance(item, dict) or not isinstance(item.get("q"), str) or not isinstance(item.get("a"), str):
            raise ApiError(-400, "items need a text q and a text a", 400)
    methods_catalogue.HELPS["items"] = [{"q": item["q"], "a": item["a"]} for item in items]


def version(app, request, body):
    answer = _field(body, "answer", dict, None, False)
    methods_catalogue.VERSION["answer"] = answer


def update_file(app, request, body):
    name = _field(body, "name", str)
    digest, signature = app.updates.add(name, _field(body, "bytes", int), _field(body, "rate", int, 0, False) or 0,
                                        _field(body, "length", bool, True, False) is not False,
                                        bool(_field(body, "corrupt", bool, False, False)))
    return {"uri": f"{request.base_url}/updates/{name}", "sha256": digest, "signature": signature}


def user_plans(app, request, body):
    user = _user(app, body)
    now = app.store.now()
    plans = []
    for item in _field(body, "plans", list):
        if not isinstance(item, dict):
            raise ApiError(-400, "plans must be objects", 400)
        expires_in = _field(item, "expiresIn", int, None, False)
        plans.append(UserPlan(_field(item, "type", int), _field(item, "duration", int, 30 * DAY, False),
                              _field(item, "dataQuota", int, 0, False), _field(item, "dataUsed", int, 0, False),
                              None if expires_in is None else now + expires_in,
                              _field(item, "state", int, 0, False)))
    user.plans = plans


def upgrades(app, request, body):
    """Replaces the upgrade offers: {plan type: [[upgrade type, amount], ...]}; any upgrade type,
    also one without a name."""
    offers = {}
    for key, items in body.items():
        if not key.lstrip("-").isdigit() or not isinstance(items, list):
            raise ApiError(-400, "offers map plan types to lists", 400)
        pairs = []
        for item in items:
            if not (isinstance(item, list) and len(item) == 2
                    and all(isinstance(v, int) and not isinstance(v, bool) for v in item)):
                raise ApiError(-400, "an offer is [upgrade type, amount]", 400)
            pairs.append(tuple(item))
        offers[int(key)] = pairs
    app.store.upgrades = offers


def catalogue(app, request, body):
    """Replaces the plans on sale and/or the comparison rows (cells may be any JSON value)."""
    if "plans" in body:
        plans = []
        for item in _field(body, "plans", list):
            if not isinstance(item, dict):
                raise ApiError(-400, "plans must be objects", 400)
            plan = {name: _field(item, name, int) for name in ("id", "type", "dataQuota", "maxDevices",
                                                                 "validity", "price")}
            plan["name"] = _field(item, "name", str)
            plan["listPrice"] = _field(item, "listPrice", int, plan["price"], False)
            plan["label"] = _field(item, "label", str, None, False)
            plan["recommended"] = _field(item, "recommended", bool, False, False)
            plans.append(plan)
        app.store.catalogue["plans"] = plans
    if "compare" in body:
        rows = _field(body, "compare", list)
        if not all(isinstance(row, list) for row in rows):
            raise ApiError(-400, "compare rows must be lists", 400)
        app.store.catalogue["compare"] = rows


def user_coupons(app, request, body):
    """Replaces a user's coupons; answers their new ids in order."""
    user = _user(app, body)
    now = app.store.now()
    app.store.coupons[user.id] = []
    ids = []
    for item in _field(body, "coupons", list):
        if not isinstance(item, dict):
            raise ApiError(-400, "coupons must be objects", 400)
        coupon = app.store.add_coupon(user, _field(item, "type", int), _field(item, "title", str, "優惠券", False),
                                      _field(item, "discount", str), _field(item, "amount", int, 0, False),
                                      now + _field(item, "expiresIn", int))
        coupon["state"] = _field(item, "state", int, 0, False)
        coupon["updated_at"] = now + _field(item, "updatedIn", int, 0, False)
        ids.append(coupon["id"])
    return ids


def ticket_reply(app, request, body):
    ticket = app.store.ticket(_user(app, body), str(_field(body, "ticket_id", int)))
    app.store.add_reply(ticket, 1, _field(body, "content", str))


def redeem(app, request, body):
    """Adds a redeem code whose answer is given as it is (any shape), or that always fails."""
    code = _field(body, "code", str).strip().upper()
    if "error" in body:
        error = _field(body, "error", dict)
        app.store.redeem_answers[code] = {"error": {"code": _field(error, "code", int),
                                                    "message": _field(error, "message", str, "", False)}}
    else:
        app.store.redeem_answers[code] = {"answer": _field(body, "answer", object, None, False)}


def share(app, request, body):
    """Replaces ("set") or leaves out ("omit") keys of the share.info answer."""
    values = _field(body, "set", dict, {}, False)
    omit = _field(body, "omit", list, [], False)
    if not all(isinstance(key, str) for key in omit):
        raise ApiError(-400, "omit must list key names", 400)
    app.store.share_overrides = {"set": values, "omit": omit}


def tickets(app, request, body):
    user = _user(app, body)
    specs = []
    for item in _field(body, "tickets", list):
        if not isinstance(item, dict):
            raise ApiError(-400, "tickets must be objects", 400)
        replies = []
        for reply in _field(item, "replies", list, [], False):
            if not isinstance(reply, dict):
                raise ApiError(-400, "replies must be objects", 400)
            replies.append((_field(reply, "type", int, 1, False), _field(reply, "content", str)))
        specs.append({"title": _field(item, "title", str), "content": _field(item, "content", str),
                      "state": _field(item, "state", int, 0, False), "type": _field(item, "type", int, 1, False),
                      "replies": replies})
    return app.store.replace_tickets(user, specs)


def clock(app, request, body):
    """Moves the server's clock forward by "advance" seconds."""
    advance = _field(body, "advance", int)
    if advance < 0:
        raise ApiError(-400, "the clock only moves forward", 400)
    app.store.clock_offset += advance
    return {"offset": app.store.clock_offset}


def devices(app, request, body):
    """Adds other devices to an account without signing in from each: name, platform, updatedAt."""
    user = _user(app, body)
    added = []
    for index, spec in enumerate(_field(body, "devices", list)):
        if not isinstance(spec, dict):
            raise ApiError(-400, "each device must be an object", 400)
        udid = f"control-{user.id}-{app.store.next_device_id}-{index}"
        device = {"id": app.store._new_device_id(), "name": _field(spec, "name", str),
                  "platform": _field(spec, "platform", int),
                  "updatedAt": _field(spec, "updatedAt", int, app.store.now(), False)}
        app.store.devices[(user.id, udid)] = device
        added.append({"id": device["id"], "udid": udid})
    return added


def user(app, request, body):
    found = app.store.users.get(int(request.query["id"])) if request.query.get("id", "").isdigit() else None
    if found is None:
        raise ApiError(-404, "no such user", 404)
    return {"id": found.id, **found.info(app.store.now()), "plans": [p.wire() for p in found.plans]}


ENDPOINTS = {
    "reset": (("POST",), reset),
    "latency": (("POST",), latency),
    "fault": (("POST",), fault),
    "expire_session": (("POST",), expire_session),
    "pay_order": (("POST",), pay_order),
    "auto_pay": (("POST",), auto_pay),
    "payment": (("POST",), payment),
    "order_state": (("POST",), order_state),
    "email_code": (("GET",), email_code),
    "requests": (("GET", "DELETE"), requests),
    "echo_delay": (("POST",), echo_delay),
    "link_server": (("POST",), link_server),
    "echo_peers": (("GET", "DELETE"), echo_peers),
    "allow_ping": (("POST",), allow_ping),
    "link_duration": (("POST",), link_duration),
    "dns": (("POST",), dns),
    "config": (("POST",), config),
    "doh_fault": (("POST",), doh_fault),
    "version": (("POST",), version),
    "update_file": (("POST",), update_file),
    "support": (("POST",), support),
    "helps": (("POST",), helps),
    "user_plans": (("POST",), user_plans),
    "catalogue": (("POST",), catalogue),
    "upgrades": (("POST",), upgrades),
    "user_coupons": (("POST",), user_coupons),
    "ticket_reply": (("POST",), ticket_reply),
    "redeem": (("POST",), redeem),
    "share": (("POST",), share),
    "tickets": (("POST",), tickets),
    "user": (("GET",), user),
    "clock": (("POST",), clock),
    "devices": (("POST",), devices),
}


async def handle(app, request):
    name = request.path[len("/_control/"):]
    entry = ENDPOINTS.get(name)
    if entry is None:
        raise ApiError(-404, f"unknown control endpoint: {name}", 404)
    methods, action = entry
    if request.method not in methods:
        raise ApiError(-405, "method not allowed", 405)
    return json_response(200, {"result": action(app, request, _body(request))})

