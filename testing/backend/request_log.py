"""Every request the server saw, for tests that count calls or inspect what was sent."""

import time

MASKED_FIELDS = ("password", "new_password")
MAX_ENTRIES = 5000


class RequestLog:
    def __init__(self):
        self.entries = []

    def add(self, method, path, query, form, http_version, scheme, peer=""):
        masked = {k: ("***" if k in MASKED_FIELDS else v) for k, v in form.items()}
        self.entries.append({"time": time.time(), "method": method, "path": path, "query": query,
                             "form": masked, "http_version": http_version, "scheme": scheme,
                             "peer": peer})
        del self.entries[:-MAX_ENTRIES]

    def clear(self):
        self.entries.clear()
