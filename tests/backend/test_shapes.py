"""Result shapes as the client's converters read them: every key present with its wire type."""

from datetime import datetime

import pytest

OPT_TEXT = (str, type(None))
ISO = "iso"  # an ISO-8601 text with a zone designator

SCHEMAS = {
    "plan": {"id": int, "type": int, "name": str, "dataQuota": int, "maxDevices": int, "validity": int,
             "price": int, "label": OPT_TEXT, "listPrice": int, "recommended": bool},
    "user_plan": {"type": int, "duration": int, "dataQuota": int, "dataUsed": int, "maxDevices": int,
                  "dataNextResetAt": (ISO, type(None)), "expiresAt": (ISO, type(None)), "state": int},
    "order": {"id": int, "name": str, "amount": int, "createdAt": ISO, "state": int, "type": int},
    "coupon": {"id": int, "type": int, "state": int, "title": str, "discount": str, "updatedAt": str,
               "expiresAt": str, "amount": int},
    "ticket": {"ticketId": int, "title": str, "content": str, "state": int, "createdAt": str, "updatedAt": str},
    "device": {"id": int, "name": str, "platform": int, "current": bool, "updatedAt": ISO},
    "website": {"id": int, "name": str, "nodes": list, "imageUri": str, "uri": str},
    "help": {"q": str, "a": str},
    "banner": {"id": int, "imageUri": str, "uri": str},
}

CALLS = [
    ("v2", "plans", "list", None, "plan"),
    ("v2", "users", "plans", None, "user_plan"),
    ("v2", "orders", "list", None, "order"),
    ("v1", "coupons", "list", {"unfilter": 1}, "coupon"),
    ("v1", "tickets", "tickets_list", None, "ticket"),
    ("v1", "users", "devices", None, "device"),
    ("v1", "system", "websites", {}, "website"),
    ("v1", "system", "helps", None, "help"),
    ("v1", "system", "ads", {}, "banner"),
]


def _matches(value, kind):
    kinds = kind if isinstance(kind, tuple) else (kind,)
    for k in kinds:
        if k == ISO and isinstance(value, str) and value.endswith("Z"):
            datetime.fromisoformat(value[:-1])
            return True
        if k is int and isinstance(value, bool):
            continue
        if k != ISO and isinstance(value, k):
            return True
    return False


@pytest.fixture(scope="module")
def demo(backend):
    backend.control("reset")
    return backend.result("v1", "users", "login", {"username": "demo@kivo.test", "password": "kivo1234"},
                          session={"id": 0, "token": "0"})


@pytest.mark.parametrize("ver,module,method,params,schema", CALLS, ids=[c[1] + "." + c[2] for c in CALLS])
def test_list_results_have_the_model_keys_and_types(backend, demo, ver, module, method, params, schema):
    items = backend.result(ver, module, method, params, session=demo)
    assert isinstance(items, list) and items
    for item in items:
        assert set(item) == set(SCHEMAS[schema]), item
        for key, kind in SCHEMAS[schema].items():
            assert _matches(item[key], kind), (key, item[key])


def test_comparison_rows_and_configuration(backend, demo):
    rows = backend.result("v2", "plans", "compare", session=demo)
    assert all(isinstance(row, list) and len(row) == len(rows[0]) for row in rows)
    config = backend.result("v1", "system", "config", session=demo)
    assert isinstance(config["websiteEnabled"], bool) and isinstance(config["apis"], str)
    assert all(config[k] for k in ("ncPingUrl", "ncDownloadUrl1", "ncDownloadUrl2"))
    support = backend.result("v1", "system", "support", session=demo)
    assert set(support) == {"officialUrl", "groupUrl", "email", "onlineEnabled"}
    assert backend.result("v1", "system", "check_version") is None
    backend.control("version", {"answer": {"name": "1.1", "notes": "修正問題", "uri": "https://x", "type": 0,
                                           "force": False}})
    assert backend.result("v1", "system", "check_version")["name"] == "1.1"
