"""The tunnel helpers in the kivo-netns test bed: a real node (ss-server in the world
namespace), kv-ss-local, kv-dns4warder and kv-tun2socks in the client namespace, and the
routes set by hand the way transparent mode sets them."""
import os
import shutil
import signal
import socket
import subprocess
import time

import pytest

BED = os.environ.get("KIVO_NETNS_DIR")
WORLD = os.environ.get("KIVO_NETNS_WORLD")
PROXY = os.environ.get("KIVO_PROXY_DIR", "")
NODE = "198.18.0.10"
NODE_PORT = 8389
SOCKS_PORT = 1080
METHOD = "chacha20-ietf-poly1305"
PASSWORD = "kivo-netns-password"
DEVICE = "kivotun"


def pytest_collection_modifyitems(config, items):
    reason = None
    if not BED or not WORLD:
        reason = "not inside the kivo-netns test bed (run through ctest or testing/netns/kivo-netns)"
    elif not shutil.which("ss-server"):
        reason = "ss-server (shadowsocks-libev) is not installed"
    elif not all(os.access(os.path.join(PROXY, name), os.X_OK) for name in ("kv-tun2socks", "kv-dns4warder", "kv-ss-local")):
        reason = "the helpers are not built in KIVO_PROXY_DIR=%r" % PROXY
    if reason:
        for item in items:
            item.add_marker(pytest.mark.skip(reason=reason))


def run(*command, check=True):
    return subprocess.run(command, check=check, capture_output=True, text=True)


def in_world(*command):
    return ["nsenter", "-t", WORLD, "-n", "--"] + list(command)


def wait_until(condition, seconds=10.0, step=0.02):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(step)
    return False


def listening(port, host="127.0.0.1"):
    try:
        socket.create_connection((host, port), timeout=0.2).close()
        return True
    except OSError:
        return False


def device_exists(name=DEVICE):
    # Not /sys/class/net: sysfs shows the namespace it was mounted in.
    try:
        socket.if_nametoindex(name)
        return True
    except OSError:
        return False


def helper(name):
    return os.path.join(PROXY, name)


class Process:
    """A background process, ended when the test bed no longer needs it."""

    def __init__(self, command, log):
        self.command = command
        self.log = log
        self.process = None

    def start(self):
        self.process = subprocess.Popen(self.command, stdout=open(self.log, "ab"), stderr=subprocess.STDOUT)
        return self

    def stop(self, sig=signal.SIGTERM):
        if self.process and self.process.poll() is None:
            self.process.send_signal(sig)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(5)
        return self.process.returncode if self.process else None


class Tunnel:
    def __init__(self):
        self.dir = BED
        self.node = Process(in_world("ss-server", "-s", NODE, "-p", str(NODE_PORT), "-k", PASSWORD, "-m", METHOD,
                                     "-u", "-b", NODE), os.path.join(BED, "ss-server.log"))
        self.client = Process([helper("kv-ss-local"), "-s", NODE, "-p", str(NODE_PORT), "-k", PASSWORD, "-m", METHOD,
                               "-O", "origin", "-G", "", "-o", "plain", "-g", "", "-b", "127.0.0.1", "-l",
                               str(SOCKS_PORT)], os.path.join(BED, "kv-ss-local.log"))
        config = os.path.join(BED, "dnsconfig")
        with open(config, "w") as out:
            out.write("listen 127.0.0.1:53\nupstream 198.18.0.54:53\ntimeout-ms 2000\ncache 2048\n")
        self.dns = Process([helper("kv-dns4warder"), "-f", config], os.path.join(BED, "kv-dns4warder.log"))
        self.tun2socks = None

    def start_tun2socks(self):
        self.tun2socks = Process([helper("kv-tun2socks"), "-loglevel", "debug", "-device", "tun://" + DEVICE,
                                  "-proxy", "socks5://127.0.0.1:%d" % SOCKS_PORT],
                                 os.path.join(BED, "kv-tun2socks.log")).start()
        assert wait_until(device_exists), "the device never appeared"
        # As transparent mode sets them: the adapter's address, the node around the tunnel, and
        # everything else into it. Two halves, since the bed's own default route has metric 0.
        run("ip", "addr", "replace", "10.1.87.10/24", "dev", DEVICE)
        run("ip", "link", "set", DEVICE, "up")
        run("ip", "route", "replace", NODE, "via", "10.87.0.1")
        for half in ("0.0.0.0/1", "128.0.0.0/1"):
            run("ip", "route", "replace", half, "via", "10.1.87.1", "dev", DEVICE)
        # IPv6 is routed into the tunnel too, against leaks.
        run("ip", "-6", "addr", "replace", "fd87::10/64", "dev", DEVICE, "nodad")
        run("ip", "-6", "route", "replace", "::/0", "dev", DEVICE)

    def start(self):
        self.node.start()
        assert wait_until(lambda: listening(NODE_PORT, NODE))  # reached directly, before the routes
        self.client.start()
        assert wait_until(lambda: listening(SOCKS_PORT))
        self.dns.start()
        assert wait_until(lambda: listening(53))
        self.start_tun2socks()

    def stop(self):
        for process in (self.tun2socks, self.dns, self.client, self.node):
            if process:
                process.stop()


@pytest.fixture(scope="session")
def poisoned_before():
    """What the resolver answers without the tunnel."""
    return run("getent", "hosts", "origin.test", check=False).stdout.split()


@pytest.fixture(scope="session")
def tunnel(poisoned_before):
    bed = Tunnel()
    bed.start()
    yield bed
    bed.stop()


@pytest.fixture(scope="session")
def files(tunnel):
    """Random files served by the origin, with their sha256."""
    import hashlib

    made = {}
    for name, megabytes in (("big.bin", 200), ("upload.bin", 100)):
        path = os.path.join(BED, "www", name)
        digest = hashlib.sha256()
        with open(path, "wb") as out:
            for _ in range(megabytes):
                block = os.urandom(1 << 20)
                digest.update(block)
                out.write(block)
        made[name] = (path, digest.hexdigest())
    return made


def world_socket():
    """A TCP socket of the world namespace (setns moves only the calling thread, and back)."""
    import ctypes

    libc = ctypes.CDLL(None, use_errno=True)
    own = os.open("/proc/thread-self/ns/net", os.O_RDONLY)
    world = os.open("/proc/%s/ns/net" % WORLD, os.O_RDONLY)
    try:
        assert libc.setns(world, 0x40000000) == 0  # CLONE_NEWNET
        try:
            return socket.socket()
        finally:
            assert libc.setns(own, 0x40000000) == 0
    finally:
        os.close(own)
        os.close(world)


class HalfCloseSocks:
    """A SOCKS5 CONNECT server that passes a FIN on in each direction separately.

    Debian's ss-local closes both directions when either side ends, so half-close cannot cross
    kv-ss-local; the tunnel's own handling is checked through this server instead. Its outgoing
    connections are made inside the world namespace, beside the tunnels."""

    PORT = 1081

    def __init__(self):
        import threading

        self.listener = socket.create_server(("127.0.0.1", self.PORT))
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        import threading

        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self.connect, args=(client,), daemon=True).start()

    @staticmethod
    def pipe(source, target):
        while True:
            try:
                chunk = source.recv(1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                try:
                    target.shutdown(socket.SHUT_WR)
                except OSError:
                    pass
                return
            target.sendall(chunk)

    def connect(self, client):
        import struct
        import threading

        assert client.recv(3) == b"\x05\x01\x00"
        client.sendall(b"\x05\x00")
        request = client.recv(10, socket.MSG_WAITALL)
        address, port = socket.inet_ntoa(request[4:8]), struct.unpack("!H", request[8:10])[0]
        upstream = world_socket()
        upstream.connect((address, port))
        client.sendall(b"\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00")
        threading.Thread(target=self.pipe, args=(upstream, client), daemon=True).start()
        self.pipe(client, upstream)

    def close(self):
        self.listener.close()


@pytest.fixture(scope="session")
def half_close_tunnel(tunnel):
    """A second kv-tun2socks (device kv-half) to that server, for the direct origin."""
    socks = HalfCloseSocks()
    process = Process([helper("kv-tun2socks"), "-loglevel", "info", "-device", "tun://kv-half", "-proxy",
                       "socks5://127.0.0.1:%d" % HalfCloseSocks.PORT], os.path.join(BED, "kv-half.log")).start()
    assert wait_until(lambda: device_exists("kv-half"))
    run("ip", "addr", "replace", "10.1.88.10/24", "dev", "kv-half")
    run("ip", "link", "set", "kv-half", "up")
    run("ip", "route", "replace", "198.18.0.81", "via", "10.1.88.1", "dev", "kv-half")
    yield "198.18.0.81"
    process.stop()
    socks.close()
