"""Error answers: bad sessions, unknown methods, malformed input and the faults tests can order."""

import http.client
import json

import pytest

ANON = {"id": 0, "token": "0"}


def test_bad_or_expired_token_answers_401(fresh):
    session = fresh.register("dev-err")
    for bad in ({"id": session["id"], "token": "nope"}, {"id": session["id"] + 1, "token": session["token"]}, ANON):
        status, answer = fresh.call("v1", "users", "info", session=bad, udid="dev-err")
        assert (status, answer["error"]["code"]) == (401, -401)
    fresh.control("expire_session", {"id": session["id"]})
    status, answer = fresh.call("v1", "users", "info", session=session, udid="dev-err")
    assert (status, answer["error"]["code"]) == (401, -401)


@pytest.mark.parametrize("path", ["/api/v1/users/no_such_method", "/api/v1/nodes/list", "/api/v9/users/info",
                                  "/api/v1/nosuchmodule/list"])
def test_unknown_method_or_version_is_an_error_answer(backend, path):
    status, body = backend.raw("POST", path)
    assert status == 404 and json.loads(body)["error"]["code"] == -404


MALFORMED = [
    ("missing parameter", "orders", "create", b"plan_id=4"),
    ("not an integer", "orders", "create", b"plan_id=four&user_coupon_id=0"),
    ("integer too large", "orders", "create", b"plan_id=99999999999999999999&user_coupon_id=0"),
    ("invalid UTF-8", "tickets", "create", b"type=1&title=%ff%fe&content=x"),
    ("bad boolean", "orders", "query", b"out_trade_no=x&force=maybe"),
    ("empty body where fields are needed", "users", "change_password", None),
    ("unknown plan", "orders", "create", b"plan_id=999&user_coupon_id=0"),
    ("unknown ticket", "tickets", "tickets_detail", b"ticket_id=abc"),
    ("bad code type", "users", "send_code", b"email=a@kivo.test&type=9"),
]


@pytest.mark.parametrize("case,module,method,body", MALFORMED, ids=[c[0] for c in MALFORMED])
def test_malformed_parameters_get_an_error_not_a_crash(fresh, case, module, method, body):
    session = fresh.register("dev-bad")
    query = {"udid": "dev-bad", "id": str(session["id"]), "token": session["token"]}
    status, data = fresh.raw("POST", f"/api/v1/{module}/{method}", query, body,
                             "application/x-www-form-urlencoded" if body else None)
    error = json.loads(data)["error"]
    assert 400 <= status < 500 and isinstance(error["code"], int) and error["message"]
    assert fresh.raw("GET", "/api/status")[0] == 200


def test_forced_json_error_and_html_status(fresh):
    fresh.control("fault", {"method": "system.helps", "status": 500, "code": 1001, "message": "x"})
    status, answer = fresh.call("v1", "system", "helps")
    assert (status, answer) == (500, {"error": {"code": 1001, "message": "x"}})
    fresh.control("fault", {"method": "system.helps", "status": 502, "body": "<html>Bad Gateway</html>"})
    status, body = fresh.raw("POST", "/api/v1/system/helps")
    assert (status, body) == (502, b"<html>Bad Gateway</html>")
    fresh.control("fault", {"method": "system.helps", "clear": True})
    assert fresh.call("v1", "system", "helps")[0] == 200


def test_fault_limited_to_a_number_of_calls(fresh):
    fresh.control("fault", {"method": "system.support", "status": 503, "times": 1})
    assert fresh.call("v1", "system", "support")[0] == 503
    assert fresh.call("v1", "system", "support")[0] == 200


def test_dropped_connection_gives_no_answer(fresh):
    fresh.control("fault", {"method": "system.config", "drop": True})
    connection = http.client.HTTPConnection("127.0.0.1", fresh.info["http"][0], timeout=5)
    connection.request("POST", "/api/v1/system/config")
    with pytest.raises((http.client.RemoteDisconnected, ConnectionResetError)):
        connection.getresponse()
    connection.close()
    assert fresh.raw("GET", "/api/status")[0] == 200


def test_latency_delays_only_the_chosen_method(fresh):
    import time
    fresh.control("latency", {"method": "system.helps", "ms": 300})
    started = time.monotonic()
    fresh.call("v1", "system", "helps")
    slow = time.monotonic() - started
    started = time.monotonic()
    fresh.call("v1", "system", "ads")
    assert slow >= 0.3 and time.monotonic() - started < 0.3
