"""Update files served under /updates/<name>: seeded bytes with their SHA-256 and Ed25519 signature."""

import base64
import hashlib
import os
import random

from cryptography.hazmat.primitives import serialization

from api_error import ApiError

MAX_BYTES = 100 << 20
KEY_FILE = os.path.join(os.path.dirname(__file__), "..", "certs", "update_signing.key")


def _signing_key():
    with open(KEY_FILE, "rb") as f:
        return serialization.load_pem_private_key(f.read(), password=None)


class UpdateFiles:
    def __init__(self):
        self.files = {}
        self._key = None

    def reset(self):
        self.files.clear()

    def add(self, name, size, rate=0, length=True, corrupt=False):
        """Stores the file and returns what an update answer vouches for: its SHA-256 and signature."""
        if not name or "/" in name or not 0 < size <= MAX_BYTES:
            raise ApiError(-400, "bad update file", 400)
        data = random.Random(name).randbytes(size)
        digest = hashlib.sha256(data).hexdigest()
        if self._key is None:
            self._key = _signing_key()
        signature = base64.b64encode(self._key.sign(data)).decode()
        if corrupt:  # served with one byte changed; the claims stay those of the real file
            data = data[:size // 2] + bytes([data[size // 2] ^ 0xFF]) + data[size // 2 + 1:]
        self.files[name] = {"data": data, "rate": rate, "length": length}
        return digest, signature

    def get(self, name):
        entry = self.files.get(name)
        if entry is None:
            raise ApiError(-404, "找不到檔案", 404)
        return entry
