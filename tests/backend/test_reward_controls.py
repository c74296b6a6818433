"""The controls behind the reward screens: redeem codes of any answer shape and the share page's keys."""

import pytest


def _demo(backend):
    return backend.result("v1", "users", "login", {"username": "10001", "password": "kivo1234"},
                          session={"id": 0, "token": "0"})


@pytest.mark.parametrize("answer", [{}, {"success_msg": None, "uri": None}, {"uri": "kivo:///plans?level=2"},
                                    {"success_msg": "<b>x</b>", "uri": "https://example.test/x"}, None],
                         ids=["empty", "nulls", "link", "web", "null result"])
def test_redeem_codes_answer_exactly_as_added_and_only_once(fresh, answer):
    session = _demo(fresh)
    fresh.control("redeem", {"code": "shape01", "answer": answer})
    assert fresh.result("v2", "users", "redeem_code", {"redeem_code": "SHAPE01"}, session=session) == answer
    status, again = fresh.call("v2", "users", "redeem_code", {"redeem_code": "SHAPE01"}, session=session)
    assert (status, again["error"]["code"]) == (409, -409)
    fresh.control("reset")
    status, gone = fresh.call("v2", "users", "redeem_code", {"redeem_code": "SHAPE01"}, session=_demo(fresh))
    assert gone["error"]["code"] == -404


def test_redeem_code_that_always_fails_with_the_given_error(fresh):
    session = _demo(fresh)
    fresh.control("redeem", {"code": "FAIL409", "error": {"code": -409}})
    for _ in range(2):
        status, answer = fresh.call("v2", "users", "redeem_code", {"redeem_code": "FAIL409"}, session=session)
        assert (status, answer["error"]) == (409, {"code": -409, "message": ""})


def test_share_keys_replaced_or_left_out_until_reset(fresh):
    session = _demo(fresh)
    fresh.control("share", {"set": {"rules": "<b>規則</b>", "rewards": None}, "omit": ["inviteUsers", "message"]})
    info = fresh.result("v1", "share", "info", {"invite_code": "KIVODEMO"}, session=session)
    assert "inviteUsers" not in info and "message" not in info
    assert (info["rules"], info["rewards"]) == ("<b>規則</b>", None) and info["url"].endswith("invite=KIVODEMO")
    status, _ = fresh.raw("POST", "/_control/share", body=b'{"omit": [1]}')
    assert status == 400
    fresh.control("reset")
    info = fresh.result("v1", "share", "info", {"invite_code": "KIVODEMO"}, session=_demo(fresh))
    assert info["inviteUsers"] == 0 and info["message"]
