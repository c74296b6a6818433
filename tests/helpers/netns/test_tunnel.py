"""Flows through kv-tun2socks, each with its expected outcome, and the helper's process rules."""
import concurrent.futures
import hashlib
import http.client
import os
import signal
import socket
import struct
import subprocess
import time

import pytest

from conftest import (BED, DEVICE, NODE, SOCKS_PORT, Process, device_exists, helper, listening, run, wait_until)

ORIGIN = "198.18.0.80"


def get(path, headers=None, host=ORIGIN, timeout=30):
    connection = http.client.HTTPConnection(host, 80, timeout=timeout)
    try:
        connection.request("GET", path, headers=headers or {})
        response = connection.getresponse()
        return response.status, response.read()
    finally:
        connection.close()


def sha256_of(data):
    return hashlib.sha256(data).hexdigest()


def get_512(tunnel, files):
    status, body = get("/small")
    assert (status, len(body)) == (200, 512)


def download_200mb(tunnel, files):
    path, digest = files["big.bin"]
    received = hashlib.sha256()
    connection = http.client.HTTPConnection(ORIGIN, 80, timeout=60)
    connection.request("GET", "/files/big.bin")
    response = connection.getresponse()
    total = 0
    while True:
        chunk = response.read(1 << 20)
        if not chunk:
            break
        received.update(chunk)
        total += len(chunk)
    connection.close()
    assert (total, received.hexdigest()) == (os.path.getsize(path), digest)


def upload_100mb(tunnel, files):
    path, digest = files["upload.bin"]
    connection = http.client.HTTPConnection(ORIGIN, 80, timeout=60)
    with open(path, "rb") as body:
        connection.request("POST", "/upload", body=body, headers={"Content-Length": str(os.path.getsize(path))})
        answer = connection.getresponse().read().decode().split()
    connection.close()
    assert answer == [digest, str(os.path.getsize(path))]


def ranges_50x10mb(tunnel, files):
    path, _ = files["big.bin"]
    size = 10 << 20

    def fetch(index):
        start = index * (4 << 20)  # overlapping pieces spread over the file
        status, body = get("/files/big.bin", {"Range": "bytes=%d-%d" % (start, start + size - 1)})
        with open(path, "rb") as source:
            source.seek(start)
            return status, sha256_of(body) == sha256_of(source.read(size))

    with concurrent.futures.ThreadPoolExecutor(50) as pool:
        results = list(pool.map(fetch, range(50)))
    assert results == [(206, True)] * 50


def small_2000_by_100(tunnel, files):
    with concurrent.futures.ThreadPoolExecutor(100) as pool:
        results = list(pool.map(lambda _: get("/small"), range(2000)))
    assert [(s, len(b)) for s, b in results] == [(200, 512)] * 2000


def half_close_client_first(origin):
    payload = os.urandom(3 << 20)
    with socket.create_connection((origin, 9001), timeout=10) as connection:
        connection.sendall(payload)
        connection.shutdown(socket.SHUT_WR)
        answer = b""
        while chunk := connection.recv(4096):
            answer += chunk
    assert answer.decode().split() == [sha256_of(payload), str(len(payload))]


def halfclose_log():
    path = os.path.join(BED, "halfclose.log")
    return open(path).read() if os.path.exists(path) else ""


def half_close_server_first(origin):
    count = 2 << 20
    payload = os.urandom(1 << 20)
    before = halfclose_log()
    with socket.create_connection((origin, 9002), timeout=10) as connection:
        connection.sendall(b"%d\n" % count)
        received = b""
        while chunk := connection.recv(1 << 16):
            received += chunk
        # The server's FIN came; this direction still carries data.
        connection.sendall(payload)
        connection.shutdown(socket.SHUT_WR)
        assert connection.recv(1) == b""
    assert received == (bytes(range(256)) * 256 * 32)[:count]
    expected = "%s %d\n" % (sha256_of(payload), len(payload))
    assert wait_until(lambda: halfclose_log()[len(before):] == expected, 5)


def origin_refuses(tunnel, files):
    started = time.monotonic()
    with pytest.raises((ConnectionResetError, ConnectionRefusedError)):
        with socket.create_connection((ORIGIN, 81), timeout=5) as connection:
            connection.sendall(b"GET / HTTP/1.0\r\n\r\n")
            connection.recv(1)
            connection.recv(1)  # a second read sees the reset when the first saw the FIN
    assert time.monotonic() - started < 0.1


def udp_echo_through_node(tunnel, files):
    log = os.path.join(BED, "peers.log")
    before = open(log).read() if os.path.exists(log) else ""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as echo:
        echo.settimeout(3)
        echo.connect((ORIGIN, 7007))
        # Debian's ss-local drops datagrams above 1397 bytes, so none here needs fragments.
        for size in (1, 1200, 1390):
            payload = os.urandom(size)
            echo.send(payload)
            assert echo.recv(65535) == payload
    peers = open(log).read()[len(before):].split("\n")
    assert peers[0].startswith("udp-echo %s:" % NODE)


def dns_clean_through_tunnel(tunnel, files):
    answer = run("getent", "hosts", "origin.test").stdout.split()
    assert answer[:2] == [ORIGIN, "origin.test"]


def ipv6_refused(tunnel, files):
    started = time.monotonic()
    with pytest.raises(ConnectionRefusedError):
        socket.create_connection(("fd00:80::80", 80), timeout=3)
    with socket.socket(socket.AF_INET6, socket.SOCK_DGRAM) as udp:
        udp.settimeout(3)
        udp.connect(("fd00:80::80", 7007))
        udp.send(b"x")
        with pytest.raises(OSError) as failure:
            udp.recv(100)
        assert not isinstance(failure.value, socket.timeout)
    assert time.monotonic() - started < 1


def ping(address, seconds):
    """Whether an ICMP echo to address gets its reply within seconds."""
    with socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP) as raw:
        raw.settimeout(seconds)
        body = struct.pack("!BBHHH", 8, 0, 0, 0x4b56, 1) + b"kivo"
        checksum = sum(struct.unpack("!%dH" % (len(body) // 2), body))
        checksum = ~((checksum & 0xFFFF) + (checksum >> 16)) & 0xFFFF
        raw.sendto(body[:2] + struct.pack("!H", checksum) + body[4:], (address, 0))
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                reply, peer = raw.recvfrom(1500)
            except socket.timeout:
                return False
            if peer[0] == address and reply[20] == 0:
                return True
        return False


def icmp_echo_unanswered(tunnel, files):
    assert ping(NODE, 2)  # beside the tunnel: answered
    assert not ping(ORIGIN, 1)


FLOWS = [get_512, download_200mb, upload_100mb, ranges_50x10mb, small_2000_by_100, origin_refuses,
         udp_echo_through_node, dns_clean_through_tunnel, ipv6_refused, icmp_echo_unanswered]


@pytest.mark.parametrize("flow", FLOWS, ids=[f.__name__ for f in FLOWS])
def test_flow(flow, tunnel, files):
    flow(tunnel, files)


@pytest.mark.parametrize("flow", [half_close_client_first, half_close_server_first],
                         ids=["client_first", "server_first"])
def test_half_close(flow, half_close_tunnel):
    flow(half_close_tunnel)


def test_dns_poisoned_without_tunnel(poisoned_before):
    assert poisoned_before[:2] == ["198.18.0.99", "origin.test"]


def test_socks_server_stopped_resets_and_recovers(tunnel):
    tunnel.client.stop()
    started = time.monotonic()
    with pytest.raises((ConnectionResetError, ConnectionRefusedError, BrokenPipeError)):
        with socket.create_connection((ORIGIN, 80), timeout=5) as connection:
            connection.sendall(b"GET /small HTTP/1.0\r\n\r\n")
            connection.recv(1)
            connection.recv(1)
    assert time.monotonic() - started < 1
    tunnel.client.start()
    assert wait_until(lambda: listening(SOCKS_PORT))
    assert get("/small")[0] == 200


def test_node_stopped_resets_and_recovers(tunnel):
    tunnel.node.stop()
    with pytest.raises((ConnectionResetError, ConnectionRefusedError)):
        with socket.create_connection((ORIGIN, 80), timeout=5) as connection:
            connection.sendall(b"GET /small HTTP/1.0\r\n\r\n")
            connection.recv(1)
            connection.recv(1)
    tunnel.node.start()
    assert wait_until(lambda: listening(8389, NODE))
    assert get("/small")[0] == 200


BAD_COMMAND_LINES = {
    "none": [],
    "order": ["-device", "tun://kivotun", "-loglevel", "error", "-proxy", "socks5://127.0.0.1:1080"],
    "level": ["-loglevel", "loud", "-device", "tun://kivotun", "-proxy", "socks5://127.0.0.1:1080"],
    "scheme": ["-loglevel", "error", "-device", "kivotun", "-proxy", "socks5://127.0.0.1:1080"],
    "long name": ["-loglevel", "error", "-device", "tun://" + "k" * 16, "-proxy", "socks5://127.0.0.1:1080"],
    "other host": ["-loglevel", "error", "-device", "tun://kivotun", "-proxy", "socks5://10.0.0.1:1080"],
    "port 0": ["-loglevel", "error", "-device", "tun://kivotun", "-proxy", "socks5://127.0.0.1:0"],
    "port text": ["-loglevel", "error", "-device", "tun://kivotun", "-proxy", "socks5://127.0.0.1:10x"],
    "extra": ["-loglevel", "error", "-device", "tun://kivotun", "-proxy", "socks5://127.0.0.1:1080", "-v"],
}


@pytest.mark.parametrize("arguments", BAD_COMMAND_LINES.values(), ids=BAD_COMMAND_LINES.keys())
def test_bad_command_line_exits_2(arguments):
    result = subprocess.run([helper("kv-tun2socks")] + arguments, capture_output=True, text=True, timeout=5)
    assert result.returncode == 2
    assert result.stderr.startswith("usage: kv-tun2socks ")


def test_no_permission_exits_77():
    result = subprocess.run(["setpriv", "--bounding-set", "-net_admin", "--inh-caps", "-net_admin",
                             helper("kv-tun2socks"), "-loglevel", "error", "-device", "tun://kv-denied", "-proxy",
                             "socks5://127.0.0.1:1080"], capture_output=True, text=True, timeout=5)
    assert result.returncode == 77
    assert result.stderr == "kv-tun2socks: no permission to create TUN device kv-denied\n"
    assert not device_exists("kv-denied")


def start_alone(name):
    return Process([helper("kv-tun2socks"), "-loglevel", "error", "-device", "tun://" + name, "-proxy",
                    "socks5://127.0.0.1:%d" % SOCKS_PORT], os.path.join(BED, name + ".log")).start()


@pytest.mark.parametrize("sig,status", [(signal.SIGTERM, 143), (signal.SIGKILL, -9)], ids=["SIGTERM", "SIGKILL"])
def test_killed_helper_takes_its_device(sig, status):
    helper_process = start_alone("kv-killed")
    assert wait_until(lambda: device_exists("kv-killed"))
    assert helper_process.stop(sig) == status
    assert wait_until(lambda: not device_exists("kv-killed"), 2)


def test_lost_device_exits_1():
    helper_process = start_alone("kv-lost")
    assert wait_until(lambda: device_exists("kv-lost"))
    run("ip", "link", "delete", "kv-lost")
    assert helper_process.process.wait(5) == 1


@pytest.mark.parametrize("arguments", [
    ["kv-tun2socks", "-loglevel", "error", "-device", "tun://kv-orphan", "-proxy", "socks5://127.0.0.1:1"],
    ["kv-ss-local", "-s", NODE, "-p", "8389", "-k", "pw", "-m", "chacha20-ietf-poly1305", "-O", "origin", "-G", "",
     "-o", "plain", "-g", "", "-b", "127.0.0.1", "-l", "1090"],
    ["kv-dns4warder", "-f", "dnsconfig"],
], ids=["kv-tun2socks", "kv-ss-local", "kv-dns4warder"])
def test_ends_with_its_parent(tunnel, arguments):
    if arguments[0] == "kv-dns4warder":
        arguments = arguments[:2] + [os.path.join(BED, "orphan-dnsconfig")]
        with open(arguments[2], "w") as out:
            out.write("listen 127.0.0.2:53\nupstream 198.18.0.54:53\n")
    parent = subprocess.Popen(["sh", "-c", '"$@" & echo $!; sleep 30', "sh", helper(arguments[0])] + arguments[1:],
                              stdout=subprocess.PIPE, text=True)
    pid = int(parent.stdout.readline())
    assert wait_until(lambda: os.path.exists("/proc/%d" % pid) and open("/proc/%d/status" % pid).read().find("State:\tS") >= 0)
    parent.kill()
    parent.wait()

    def gone():
        try:
            return "State:\tZ" in open("/proc/%d/status" % pid).read()
        except OSError:
            return True

    assert wait_until(gone, 3)
    assert not device_exists("kv-orphan")


def test_payload_never_logged(tunnel, files):
    """The flows above ran with -loglevel debug: their bytes appear in no log."""
    log = open(os.path.join(BED, "kv-tun2socks.log"), errors="replace").read()
    assert "flow to %s:80" % ORIGIN in log
    for secret in ("GET /", "HTTP/1.1", "kkkkkkkk", "ping"):
        assert secret not in log


@pytest.mark.skipif(os.path.exists("/dev/net/tun") and os.stat("/dev/net/tun").st_mode & 0o006 == 0o006,
                    reason="/dev/net/tun is open to every user here")
def test_bed_without_root_and_tun_exits_77():
    bed = os.path.join(os.path.dirname(__file__), "..", "..", "..", "testing", "netns", "kivo-netns")
    result = subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", bed, "--", "true"],
                            capture_output=True, text=True, timeout=10)
    assert result.returncode == 77
    assert "/dev/net/tun" in result.stderr


def test_flows_beyond_the_limit_are_reset(tunnel):
    """4096 flows at once, held in their SOCKS handshake by a server that never answers: the
    next connection is refused at once. Run with the usual 1024 descriptors, as a desktop
    session would start the helper."""
    import resource
    import threading

    held, lock = [], threading.Lock()
    server = socket.create_server(("127.0.0.1", 1082), backlog=4096)

    def hold():
        while True:
            try:
                connection, _ = server.accept()
            except OSError:
                return
            with lock:
                held.append(connection)

    threading.Thread(target=hold, daemon=True).start()
    limited = Process(["prlimit", "--nofile=1024:%d" % resource.getrlimit(resource.RLIMIT_NOFILE)[1], helper("kv-tun2socks"),
                       "-loglevel", "error", "-device", "tun://kv-limit", "-proxy", "socks5://127.0.0.1:1082"],
                      os.path.join(BED, "kv-limit.log")).start()
    clients = []
    try:
        assert wait_until(lambda: device_exists("kv-limit"))
        run("ip", "addr", "replace", "10.1.89.10/24", "dev", "kv-limit")
        run("ip", "link", "set", "kv-limit", "up")
        run("ip", "route", "replace", "198.18.0.99", "via", "10.1.89.1", "dev", "kv-limit")
        for _ in range(4096):
            clients.append(socket.create_connection(("198.18.0.99", 80), timeout=5))
        assert wait_until(lambda: len(held) == 4096, 20)
        started = time.monotonic()
        with pytest.raises(ConnectionRefusedError):
            socket.create_connection(("198.18.0.99", 80), timeout=5)
        assert time.monotonic() - started < 0.5
        clients.pop().close()  # one flow ends: room for one more
        with lock:
            held.pop().close()
        assert wait_until(lambda: _connects("198.18.0.99", 80), 5)
    finally:
        for client in clients:
            client.close()
        limited.stop()
        server.close()
        with lock:
            for connection in held:
                connection.close()


def _connects(host, port):
    try:
        socket.create_connection((host, port), timeout=1).close()
        return True
    except OSError:
        return False
