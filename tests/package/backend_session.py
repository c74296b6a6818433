"""The package test's use of the stand-in back end, through the back-end tests' client.

    backend_session.py READY_FILE register UDID   prints a new device account as JSON settings
    backend_session.py READY_FILE seen TOKEN       exits 0 once a remote call over TLS + HTTP/2
                                                   carried TOKEN, and clears the request log
"""
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "backend"))
from conftest import Backend  # noqa: E402


def main(ready_file, command, value):
    backend = Backend(json.loads(Path(ready_file).read_text()))
    if command == "register":
        session = backend.register(value)
        # A settings file of an earlier client: the token still in the clear.
        print(json.dumps({"udid": value, "id": session["id"], "token": session["token"]}))
        return 0
    calls = backend.control("requests", method="GET", query={"path": "/api/"})
    if any(c["query"].get("token") == value and c["scheme"] == "https" and str(c["http_version"]) == "2"
           for c in calls):
        backend.control("requests", method="DELETE")
        return 0
    return 1


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
