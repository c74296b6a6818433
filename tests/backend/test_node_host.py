"""The node on an address of its own (--node-host), links by host name, UDP through the node, and
the peer of every request, so that a test can tell direct calls from calls through a tunnel."""

import json
import socket
import subprocess
import threading
import time

import pytest
from conftest import start_backend, stop_backend
from node_link import parse_link

NODE_HOST = "127.0.0.2"  # any loopback address: the point is that it is not the API's


@pytest.fixture(scope="module")
def split(tmp_path_factory):
    process, backend = start_backend(tmp_path_factory, "--node-host", NODE_HOST)
    yield backend
    stop_backend(process)


@pytest.fixture
def session(split):
    split.control("reset")
    split.control("requests", method="DELETE")
    return split.register("dev-node-host")


def _acquire(backend, session):
    answer = backend.result("v2", "nodes", "acquire", {"node_id": 0, "inode_id": 0}, session=session,
                            udid="dev-node-host")
    return parse_link(answer["uri"])


def _free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def test_rows_links_and_echo_use_the_node_host(split, session):
    groups = split.result("v2", "nodes", "list", session=session, udid="dev-node-host")
    assert {node["address"] for node in groups[0]["items"]} == {NODE_HOST}
    link = _acquire(split, session)
    assert link["server"] == NODE_HOST
    split.control("echo_peers", method="DELETE")
    # The echo answers on the node host, and logs who asked.
    with socket.create_connection((NODE_HOST, link["port"]), 3) as sock:
        sock.sendall(b"ping")
        assert sock.recv(16) == b"pong"
    assert split.control("echo_peers", method="GET") == ["127.0.0.1"]


@pytest.mark.parametrize("server, expected", [
    ("node.kivo.test", "node.kivo.test"),
    (None, NODE_HOST),
])
def test_link_server_names_the_node(split, session, server, expected):
    split.control("link_server", {"server": "elsewhere.test"})
    split.control("link_server", {"server": server})
    assert _acquire(split, session)["server"] == expected


@pytest.mark.parametrize("server", ["", "a:b", "x/y", "a b", "x" * 254, 5])
def test_link_server_refuses_what_is_no_host_name(split, session, server):
    status, _ = split.raw("POST", "/_control/link_server", body=json.dumps({"server": server}).encode())
    assert status == 400
    assert _acquire(split, session)["server"] == NODE_HOST


def test_request_log_names_the_peer(split, session):
    entries = split.control("requests", method="GET", query={"path": "/api/"})
    assert entries and {entry["peer"] for entry in entries} == {"127.0.0.1"}


def test_udp_goes_through_the_node(split, session):
    link = _acquire(split, session)
    echo = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    echo.bind(("127.0.0.1", 0))
    def serve():
        while True:
            try:
                data, peer = echo.recvfrom(2048)
            except OSError:
                return
            echo.sendto(data, peer)

    threading.Thread(target=serve, daemon=True).start()
    local_port = _free_port()
    tunnel = subprocess.Popen(["ss-tunnel", "-u", "-s", link["server"], "-p", str(link["port"]), "-k",
                               link["password"], "-m", link["method"], "-b", "127.0.0.1", "-l", str(local_port),
                               "-L", "127.0.0.1:%d" % echo.getsockname()[1]],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    client = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    client.settimeout(0.3)
    try:
        answer = None
        deadline = time.monotonic() + 10
        while answer is None and time.monotonic() < deadline:
            client.sendto(b"through the node", ("127.0.0.1", local_port))
            try:
                answer = client.recv(2048)
            except OSError:
                pass
        assert answer == b"through the node"
    finally:
        tunnel.terminate()
        tunnel.wait(5)
        client.close()
        echo.close()
