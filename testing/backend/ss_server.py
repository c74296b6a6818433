"""The shadowsocks server (Debian's ss-server) that every node link points at."""

import ctypes
import secrets
import signal
import socket
import subprocess
import time

PR_SET_PDEATHSIG = 1


def _die_with_parent():
    # ss-server must not outlive the back end, even when the back end is killed hard.
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def free_port(host):
    with socket.socket() as sock:
        sock.bind((host, 0))
        return sock.getsockname()[1]


class SsServer:
    def __init__(self, host, port, method):
        self.host = host
        self.port = port or free_port(host)
        self.method = method
        self.password = secrets.token_urlsafe(12)
        self.process = None

    def start(self, timeout_s=5):
        self.process = subprocess.Popen(
            ["ss-server", "-s", self.host, "-p", str(self.port), "-k", self.password,
             "-m", self.method, "-t", "60", "-u"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            preexec_fn=_die_with_parent)
        deadline = time.monotonic() + timeout_s
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError(f"ss-server exited with status {self.process.returncode}")
            try:
                socket.create_connection((self.host, self.port), 0.2).close()
                return
            except OSError:
                time.sleep(0.05)
        self.stop()
        raise RuntimeError(f"ss-server did not listen on {self.host}:{self.port}")

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(3)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process = None
