"""Starts one stand-in back end per test module and offers a small client for it."""

import json
import signal
import subprocess
import sys
import time
import urllib.error
import urllib.parse
import urllib.request
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
SERVER = ROOT / "testing" / "backend" / "server.py"
sys.path.insert(0, str(SERVER.parent))

IDENTITY = {"version": "1.0", "version_code": "1", "os": "windows", "os_version": "10.0.19045",
            "manufacturer": "unknown", "model": "unknown", "channel": "1", "channel_type": "0"}


class Backend:
    def __init__(self, info):
        self.info = info
        self.base = f"http://127.0.0.1:{info['http'][0]}"

    def raw(self, method, path, query=None, body=None, content_type=None):
        """(status, body bytes) of one request; no exception for error statuses."""
        url = self.base + path + ("?" + urllib.parse.urlencode(query) if query else "")
        request = urllib.request.Request(url, data=body, method=method)
        if content_type:
            request.add_header("Content-Type", content_type)
        try:
            with urllib.request.urlopen(request, timeout=5) as answer:
                return answer.status, answer.read()
        except urllib.error.HTTPError as error:
            return error.code, error.read()

    def call(self, ver, module, method, params=None, session=None, udid="test-device"):
        """(status, decoded JSON) of a remote call, with the client's query parameters."""
        query = dict(IDENTITY, udid=udid)
        if session is not None:
            query.update(id=str(session["id"]), token=session["token"])
        body = urllib.parse.urlencode(params).encode() if params is not None else None
        status, data = self.raw("POST", f"/api/{ver}/{module}/{method}", query, body,
                                "application/x-www-form-urlencoded" if body is not None else None)
        return status, json.loads(data)

    def result(self, *args, **kwargs):
        status, answer = self.call(*args, **kwargs)
        assert status == 200, answer
        return answer["result"]

    def control(self, name, body=None, method="POST", query=None):
        status, data = self.raw(method, "/_control/" + name, query,
                                json.dumps(body).encode() if body is not None else None)
        assert status == 200, data
        return json.loads(data)["result"]

    def register(self, udid):
        return self.result("v1", "users", "register", session={"id": 0, "token": "0"}, udid=udid)


def start_backend(tmp_path_factory, *extra):
    ready = tmp_path_factory.mktemp("backend") / "ready.json"
    process = subprocess.Popen(
        [str(SERVER), "--host", "127.0.0.1", "--http-port", "0", "--tls-port", "0", "--doh-port", "0",
         "--ss-port", "0", "--ready-file", str(ready), *extra],
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    deadline = time.monotonic() + 10
    while not ready.exists():
        if process.poll() is not None or time.monotonic() > deadline:
            process.kill()
            pytest.fail("back end did not start: " + process.stderr.read())
        time.sleep(0.05)
    return process, Backend(json.loads(ready.read_text()))


def stop_backend(process):
    process.send_signal(signal.SIGTERM)
    process.wait(10)


@pytest.fixture(scope="module")
def backend(tmp_path_factory):
    process, started = start_backend(tmp_path_factory)
    yield started
    stop_backend(process)


@pytest.fixture
def fresh(backend):
    backend.control("reset")
    return backend
