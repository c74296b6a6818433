"""The controls behind the support and questions screens: any support answer shape and any help list."""

import pytest


@pytest.mark.parametrize("answer", [{"officialUrl": "https://a.test", "email": "x@a.test"},
                                    {"officialUrl": "", "groupUrl": "", "email": "", "onlineEnabled": False},
                                    None],
                         ids=["missing keys", "empty", "null"])
def test_support_answer_replaced_until_reset(fresh, answer):
    fresh.control("support", {"answer": answer})
    assert fresh.result("v1", "system", "support") == answer
    fresh.control("reset")
    assert fresh.result("v1", "system", "support")["onlineEnabled"] is True


@pytest.mark.parametrize("items", [[], [{"q": f"問題{i}", "a": f"答案{i}\n第二行"} for i in range(50)]],
                         ids=["empty", "fifty multi-line"])
def test_helps_replaced_in_order_until_reset(fresh, items):
    fresh.control("helps", {"items": items})
    assert fresh.result("v1", "system", "helps") == items
    fresh.control("reset")
    assert len(fresh.result("v1", "system", "helps")) > 0


@pytest.mark.parametrize("body", [b'{}', b'{"items": [{"q": 1, "a": "x"}]}', b'{"items": ["x"]}'])
def test_bad_helps_control_is_refused(fresh, body):
    status, _ = fresh.raw("POST", "/_control/helps", body=body)
    assert status == 400
    status, _ = fresh.raw("POST", "/_control/support", body=b'{}')
    assert status == 400
