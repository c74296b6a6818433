"""Nodes: list shapes, links that really tunnel through ss-server, echo responders, plan checks."""

import socket
import subprocess
import time

import pytest
from node_link import parse_link

NODE_KEYS = {"id": int, "type": int, "name": str, "region": str, "nodeId": int, "address": str, "port": int,
             "features": str, "iconUri": str, "new": int, "planType": int}


def _trial(backend, udid):
    return backend.register(udid)


def test_node_list_shapes_and_icons(fresh):
    session = _trial(fresh, "dev-nodes")
    groups = fresh.result("v2", "nodes", "list", session=session, udid="dev-nodes")
    assert [g["name"] for g in groups][:4] == ["全部", "香港", "日本", "台灣"]
    for node in groups[0]["items"]:
        assert {k: type(v) for k, v in node.items()} == NODE_KEYS
        assert node["port"] == fresh.info["echo_ports"][str(node["id"])]
    status, png = fresh.raw("GET", groups[0]["items"][0]["iconUri"].split("127.0.0.1:%d" % fresh.info["http"][0])[1])
    assert status == 200 and png.startswith(b"\x89PNG")


def _ping(port, timeout=3):
    started = time.monotonic()
    with socket.create_connection(("127.0.0.1", port), timeout) as sock:
        sock.sendall(b"ping")
        answer = sock.recv(16)
        closed = sock.recv(16) == b""
    return answer, closed, time.monotonic() - started


def test_echo_answers_pong_after_the_configured_delay(fresh):
    port = fresh.info["echo_ports"]["1"]
    answer, closed, elapsed = _ping(port)
    assert (answer, closed) == (b"pong", True) and elapsed < 0.1
    fresh.control("echo_delay", {"ms": 200, "node_id": 1})
    answer, _, elapsed = _ping(port)
    assert answer == b"pong" and elapsed >= 0.2
    fresh.control("echo_delay", {"ms": -1, "node_id": 1})
    assert _ping(port)[0] == b""  # silent node: closed without an answer


@pytest.mark.parametrize("plan_type,node_id,expected", [
    (0, 1, None), (0, 2, -403), (1, 4, -403), (2, 4, None), (4, 12, None), (1, 99, -404)])
def test_acquire_follows_the_plan(fresh, plan_type, node_id, expected):
    session = _trial(fresh, "dev-acq")
    fresh.control("user_plans", {"id": session["id"], "plans": [{"type": plan_type, "dataQuota": 0}]})
    status, answer = fresh.call("v2", "nodes", "acquire", {"node_id": node_id, "inode_id": node_id + 1000},
                                session=session, udid="dev-acq")
    assert (answer.get("error") or {}).get("code") == expected


def test_acquired_link_tunnels_through_ss_server(fresh):
    session = _trial(fresh, "dev-ss")
    fresh.control("link_duration", {"seconds": 45})
    acquired = fresh.result("v2", "nodes", "acquire", {"node_id": 0, "inode_id": 0}, session=session,
                            udid="dev-ss")
    link = parse_link(acquired["uri"])
    # The link names the node's own port, which also answers the echo.
    recommended = fresh.result("v2", "nodes", "recommended", session=session, udid="dev-ss")
    assert (link["protocol"], link["obfs"], link["duration"], link["port"]) == (
        "origin", "plain", "45", fresh.info["echo_ports"][str(recommended["id"])])
    assert _ping(link["port"])[0] == b"pong"
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        socks_port = probe.getsockname()[1]
    local = subprocess.Popen(["ss-local", "-s", link["server"], "-p", str(link["port"]), "-k", link["password"],
                              "-m", link["method"], "-b", "127.0.0.1", "-l", str(socks_port)],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(50):
            try:
                socket.create_connection(("127.0.0.1", socks_port), 0.1).close()
                break
            except OSError:
                time.sleep(0.05)
        page = subprocess.run(["curl", "-s", "--max-time", "5", "--socks5-hostname", f"127.0.0.1:{socks_port}",
                               f"http://127.0.0.1:{fresh.info['http'][0]}/hello"],
                              capture_output=True, text=True, timeout=10).stdout
    finally:
        local.terminate()
        local.wait(5)
    assert "Kivo test page" in page
