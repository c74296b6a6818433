"""What the network test needs of the stand-in: test URLs a plain client can fetch, paced and
stalled downloads, echoes that drop some answers, and nodes that may not be pinged."""

import json
import socket
import ssl
import time
import urllib.request

import pytest


def _download(url, timeout=5):
    """(bytes received, seconds taken); stops at the time-out."""
    started, received = time.monotonic(), 0
    try:
        with urllib.request.urlopen(url, timeout=timeout) as answer:
            while chunk := answer.read1(65536):
                received += len(chunk)
    except (TimeoutError, socket.timeout):
        pass
    return received, time.monotonic() - started


def _echo(port):
    with socket.create_connection(("127.0.0.1", port), 3) as sock:
        sock.sendall(b"ping")
        return sock.recv(16)


def test_config_test_urls_are_on_the_plain_listener_even_over_tls(fresh):
    context = ssl.create_default_context()
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    request = urllib.request.Request(f"https://127.0.0.1:{fresh.info['tls']}/api/v1/system/config", data=b"",
                                     method="POST")
    with urllib.request.urlopen(request, timeout=5, context=context) as answer:
        config = json.loads(answer.read())["result"]
    plain = f"http://127.0.0.1:{fresh.info['http'][0]}/__down?bytes="
    assert config["ncDownloadUrl1"] == plain + "4194304"
    assert config["ncDownloadUrl2"] == plain + "20971520"
    assert _download(config["ncDownloadUrl1"])[0] == 4194304


@pytest.mark.parametrize("rate", [100_000, 400_000])
def test_download_keeps_to_its_rate(fresh, rate):
    size = rate // 2
    received, seconds = _download(f"{fresh.base}/__down?bytes={size}&rate={rate}")
    assert received == size
    assert 0.45 <= seconds < 0.8


def test_download_stalls_after_the_given_bytes(fresh):
    received, seconds = _download(f"{fresh.base}/__down?bytes=1000000&stall_after=30000", timeout=1)
    assert received == 30000 and seconds >= 1


@pytest.mark.parametrize("query", ["rate=fast", "stall_after=-1", "bytes=0"])
def test_download_refuses_bad_numbers(fresh, query):
    url = "/__down?" + query + ("" if query.startswith("bytes") else "&bytes=10")
    assert fresh.raw("GET", url)[0] == 400


def test_echo_drops_every_nth_answer(fresh):
    port = fresh.info["echo_ports"]["2"]
    fresh.control("echo_delay", {"ms": 0, "node_id": 2, "drop_every": 3})
    assert [_echo(port) for _ in range(6)] == [b"pong", b"pong", b"", b"pong", b"pong", b""]
    assert _echo(fresh.info["echo_ports"]["1"]) == b"pong"  # other nodes answer every time
    fresh.control("reset")
    assert [_echo(port) for _ in range(3)] == [b"pong"] * 3


def test_allow_ping_per_node(fresh):
    session = fresh.register("dev-allow-ping")
    fresh.control("user_plans", {"id": session["id"], "plans": [{"type": 2}]})

    def allowed(node_id):
        return fresh.result("v2", "nodes", "acquire", {"node_id": node_id, "inode_id": node_id + 1000},
                            session=session, udid="dev-allow-ping")["allowPing"]

    fresh.control("allow_ping", {"node_id": 3, "allow": False})
    assert (allowed(3), allowed(1)) == (False, True)
    fresh.control("allow_ping", {"node_id": 3, "allow": True})
    assert allowed(3) is True
