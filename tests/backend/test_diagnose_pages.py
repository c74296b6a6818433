"""The diagnosis screen's test pages: a chosen status, redirects to them, and latency to time cancellations."""

import time
import urllib.request

import pytest


@pytest.mark.parametrize("code", [200, 204, 404, 502])
def test_status_page_answers_the_code(fresh, code):
    status, _ = fresh.raw("GET", "/__status", {"code": str(code)})
    assert status == code


def test_bad_status_code_is_refused(fresh):
    for code in ("abc", "99", "600"):
        status, _ = fresh.raw("GET", "/__status", {"code": code})
        assert status == 400


class _NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args):
        return None


def test_redirect_points_at_the_target(fresh):
    opener = urllib.request.build_opener(_NoRedirect)
    with pytest.raises(urllib.error.HTTPError) as answer:
        opener.open(fresh.base + "/__redirect?to=/__status%3Fcode%3D204", timeout=5)
    assert answer.value.code == 302
    assert answer.value.headers["location"] == "/__status?code=204"
    # Followed, it ends on the target's status.
    with urllib.request.urlopen(fresh.base + "/__redirect?to=/__status%3Fcode%3D200", timeout=5) as page:
        assert page.status == 200


def test_status_page_latency(fresh):
    fresh.control("latency", {"method": "__status", "ms": 300})
    started = time.monotonic()
    status, _ = fresh.raw("GET", "/__status")
    assert status == 200 and time.monotonic() - started >= 0.3


def _doh(backend, path):
    return backend.raw("GET", path, {"name": "diag.kivo.test", "type": "A"})


@pytest.mark.parametrize("mode", ["drop", "empty", "status"])
def test_doh_fault_hits_one_path_only(fresh, mode):
    fresh.control("dns", {"name": "diag.kivo.test", "records": [{"type": 1, "data": "127.0.0.9"}]})
    fault = {"path": "/dns-query", "mode": mode}
    if mode == "status":
        fault["status"] = 503
    fresh.control("doh_fault", fault)
    status, body = _doh(fresh, "/resolve")
    assert status == 200 and b"127.0.0.9" in body
    if mode == "drop":
        with pytest.raises(Exception):
            _doh(fresh, "/dns-query")
    else:
        status, body = _doh(fresh, "/dns-query")
        assert status == (503 if mode == "status" else 200) and b"127.0.0.9" not in body
    fresh.control("doh_fault", {"path": "/dns-query", "clear": True})
    status, body = _doh(fresh, "/dns-query")
    assert b"127.0.0.9" in body
