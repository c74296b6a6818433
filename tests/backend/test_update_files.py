"""Update files: seeded bytes whose SHA-256 and Ed25519 signature match, a corrupt copy, no Content-Length."""

import base64
import hashlib
import http.client
import os

import pytest
from cryptography.hazmat.primitives import serialization

KEY = os.path.join(os.path.dirname(__file__), "..", "..", "testing", "certs", "update_signing.key")


def _public_key():
    with open(KEY, "rb") as f:
        return serialization.load_pem_private_key(f.read(), password=None).public_key()


def _get(backend, path):
    connection = http.client.HTTPConnection("127.0.0.1", backend.info["http"][0], timeout=5)
    connection.request("GET", path)
    answer = connection.getresponse()
    return answer.status, answer.getheader("Content-Length"), answer.read()


@pytest.mark.parametrize("corrupt,length", [(False, True), (True, True), (False, False)],
                         ids=["intact", "corrupt", "no length"])
def test_update_file_matches_its_claims_unless_corrupt(fresh, corrupt, length):
    claims = fresh.control("update_file", {"name": "app.deb", "bytes": 70000, "length": length, "corrupt": corrupt})
    assert claims["uri"].endswith("/updates/app.deb")
    status, header, data = _get(fresh, "/updates/app.deb")
    assert status == 200 and len(data) == 70000
    assert header == ("70000" if length else None)
    assert (hashlib.sha256(data).hexdigest() == claims["sha256"]) is not corrupt
    if not corrupt:
        _public_key().verify(base64.b64decode(claims["signature"]), data)  # raises when wrong


def test_update_files_are_reproducible_and_gone_after_reset(fresh):
    first = fresh.control("update_file", {"name": "a.deb", "bytes": 10})
    assert fresh.control("update_file", {"name": "a.deb", "bytes": 10}) == first
    fresh.control("reset")
    assert _get(fresh, "/updates/a.deb")[0] == 404
    status, _ = fresh.raw("POST", "/_control/update_file", body=b'{"name": "../x", "bytes": 10}')
    assert status == 400
