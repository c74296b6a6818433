"""The services of the test bed's world namespace (see kivo-netns). Standard library only.

    world.py DIR     serves DIR/www, writes DIR/peers.log and DIR/halfclose.log, and
                     creates DIR/world.ready once every service listens.
"""
import hashlib
import http.server
import os
import socket
import socketserver
import struct
import sys
import threading

DIR = sys.argv[1]
WWW = os.path.join(DIR, "www")
LOG_LOCK = threading.Lock()

# name -> (poisoned answer, clean answer)
RECORDS = {
    "origin.test": ("198.18.0.99", "198.18.0.80"),
    "direct.test": ("198.18.0.81", "198.18.0.81"),
    "api.test": ("198.18.0.20", "198.18.0.20"),
    # The node, for links that name it (the back end's link_server control).
    "node.kivo.test": ("198.18.0.10", "198.18.0.10"),
}


def log(name, line):
    with LOG_LOCK, open(os.path.join(DIR, name), "a") as out:
        out.write(line + "\n")


class Origin(http.server.BaseHTTPRequestHandler):
    """GET /small (512 bytes), GET /files/NAME with Range, POST /upload -> "sha256 length"."""

    protocol_version = "HTTP/1.1"
    tag = "origin"
    # As web servers do on kept-alive connections: headers and body are two writes, and Nagle
    # would hold the body back for the relay's delayed ACK.
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def peer(self):
        if self.tag != "origin":
            log("peers.log", "%s %s:%d" % (self.tag, *self.client_address))

    def reply(self, status, body, extra=()):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        for key, value in extra:
            self.send_header(key, value)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.peer()
        if self.path == "/small":
            self.reply(200, b"k" * 511 + b"\n")
        elif self.path.startswith("/files/") and "/" not in self.path[7:]:
            self.send_file(os.path.join(WWW, self.path[7:]))
        else:
            self.reply(404, b"not found\n")

    def send_file(self, path):
        try:
            handle = open(path, "rb")
        except OSError:
            self.reply(404, b"not found\n")
            return
        with handle:
            size = os.fstat(handle.fileno()).st_size
            start, end, status = 0, size - 1, 200
            ranged = self.headers.get("Range", "")
            if ranged.startswith("bytes="):
                first, _, last = ranged[6:].partition("-")
                start, end, status = int(first), min(int(last), size - 1) if last else size - 1, 206
            length = end - start + 1
            self.send_response(status)
            self.send_header("Content-Length", str(length))
            if status == 206:
                self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end, size))
            self.end_headers()
            self.wfile.flush()
            offset = start
            while offset <= end:
                sent = os.sendfile(self.connection.fileno(), handle.fileno(), offset, end + 1 - offset)
                if sent <= 0:
                    break
                offset += sent

    def do_POST(self):
        self.peer()
        left = int(self.headers.get("Content-Length", "0"))
        digest, total = hashlib.sha256(), 0
        while left > 0:
            chunk = self.rfile.read(min(left, 1 << 20))
            if not chunk:
                break
            digest.update(chunk)
            total += len(chunk)
            left -= len(chunk)
        self.reply(200, ("%s %d\n" % (digest.hexdigest(), total)).encode())


class Direct(Origin):
    tag = "direct"


class Api(Origin):
    tag = "api"


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 256


def read_all(connection):
    digest, total = hashlib.sha256(), 0
    while True:
        chunk = connection.recv(1 << 16)
        if not chunk:
            return digest.hexdigest(), total
        digest.update(chunk)
        total += len(chunk)


class ClientClosesFirst(socketserver.BaseRequestHandler):
    """:9001 reads until the client's FIN, then answers with the sha256 and length it read."""

    def handle(self):
        digest, total = read_all(self.request)
        self.request.sendall(("%s %d\n" % (digest, total)).encode())


class ServerClosesFirst(socketserver.BaseRequestHandler):
    """:9002 sends N bytes (N from the client's first line) and its FIN, then reads on."""

    def handle(self):
        line = b""
        while not line.endswith(b"\n"):
            chunk = self.request.recv(1)
            if not chunk:
                return
            line += chunk
        count = int(line)
        block = bytes(range(256)) * 256
        sent = 0
        while sent < count:
            piece = block[: min(len(block), count - sent)]
            self.request.sendall(piece)
            sent += len(piece)
        self.request.shutdown(socket.SHUT_WR)
        digest, total = read_all(self.request)
        log("halfclose.log", "%s %d" % (digest, total))


class TcpServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def dns_answer(query, clean):
    """An answer for an A query of RECORDS, NXDOMAIN for other names, no data for other types."""
    if len(query) < 17:
        return None
    ident, flags, qdcount = struct.unpack("!HHH", query[:6])
    if flags & 0x8000 or qdcount != 1:
        return None
    labels, at = [], 12
    while at < len(query) and query[at]:
        labels.append(query[at + 1 : at + 1 + query[at]].decode("ascii", "replace").lower())
        at += 1 + query[at]
    at += 1
    if at + 4 > len(query):
        return None
    qtype, qclass = struct.unpack("!HH", query[at : at + 4])
    question = query[12 : at + 4]
    name = ".".join(labels)
    rcode, answers = 0, b""
    if name not in RECORDS:
        rcode = 3
    elif qtype == 1 and qclass == 1:
        address = RECORDS[name][1 if clean else 0]
        answers = b"\xc0\x0c" + struct.pack("!HHIH", 1, 1, 300, 4) + socket.inet_aton(address)
    header = struct.pack("!HHHHHH", ident, 0x8180 | (flags & 0x0100) | rcode, 1, 1 if answers else 0, 0, 0)
    return header + question + answers


def serve_dns_udp(address, clean):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind((address, 53))

    def run():
        while True:
            query, peer = sock.recvfrom(4096)
            answer = dns_answer(query, clean)
            if answer:
                sock.sendto(answer, peer)

    threading.Thread(target=run, daemon=True).start()


def dns_tcp_handler(clean):
    class Handler(socketserver.BaseRequestHandler):
        def handle(self):
            while True:
                head = self.request.recv(2, socket.MSG_WAITALL)
                if len(head) < 2:
                    return
                query = self.request.recv(struct.unpack("!H", head)[0], socket.MSG_WAITALL)
                answer = dns_answer(query, clean)
                if answer is None:
                    return
                self.request.sendall(struct.pack("!H", len(answer)) + answer)

    return Handler


def serve_udp_echo(address):
    # One socket per address: a wildcard socket would answer from whichever address routing picks.
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind((address, 7007))

    def run():
        while True:
            data, peer = sock.recvfrom(65535)
            log("peers.log", "udp-echo %s:%d" % peer)
            sock.sendto(data, peer)

    threading.Thread(target=run, daemon=True).start()


def start(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()


def main():
    start(Server(("198.18.0.80", 80), Origin))
    start(Server(("198.18.0.81", 80), Direct))
    start(Server(("198.18.0.20", 80), Api))
    for address in ("198.18.0.80", "198.18.0.81"):
        start(TcpServer((address, 9001), ClientClosesFirst))
        start(TcpServer((address, 9002), ServerClosesFirst))
    for address, clean in (("198.18.0.53", False), ("198.18.0.54", True)):
        serve_dns_udp(address, clean)
        start(TcpServer((address, 53), dns_tcp_handler(clean)))
    for host in (10, 20, 53, 54, 80, 81):
        serve_udp_echo("198.18.0.%d" % host)
    open(os.path.join(DIR, "world.ready"), "w").close()
    threading.Event().wait()


if __name__ == "__main__":
    main()
