#!/usr/bin/python3
"""Stand-in Kivo back end: API over plain HTTP and TLS (HTTP/2), DoH, images, nodes, control.

Example:
  server.py --host 127.0.0.1 --http-port 0 --tls-port 0 --ss-port 0 --ready-file /tmp/ready.json
A port of 0 picks a free one; the ready file tells which were taken.
"""

import argparse
import asyncio
import json
import logging
import os
import signal
import socket
import sys
from pathlib import Path

from hypercorn.asyncio.tcp_server import TCPServer
from hypercorn.asyncio.worker_context import WorkerContext
from hypercorn.config import Config

import demo_data
from app import CONNECTION, BackendApp
from echo_server import start_echo
from node_fleet import SS_METHOD, NodeFleet
from ss_server import SsServer

CERTS = Path(__file__).resolve().parent.parent / "certs"
TLS_CERTS = {"self": ("secure_self.crt", "secure_self.key"),
             "ca": ("server_ca_signed.crt", "server_ca_signed.key")}
NOISE = ("Task was destroyed but it is pending",)


class DropNoise(logging.Filter):
    """hypercorn leaves tasks pending when a client hangs up; asyncio reports each one."""

    def filter(self, record):
        return not record.getMessage().startswith(NOISE)


def parse_args(argv):
    parser = argparse.ArgumentParser(description="Stand-in Kivo back end")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--http-port", type=int, action="append", default=None,
                        help="plain HTTP port; repeat for more listeners; 0 picks a free port")
    parser.add_argument("--tls-port", type=int, default=None, help="TLS + HTTP/2 port; 0 picks a free port")
    parser.add_argument("--ss-port", type=int, default=0, help="ss-server port; 0 picks a free port")
    parser.add_argument("--node-host", default=None,
                        help="address of ss-server, the node echo ports and the nodes' address in rows and "
                             "links (default: --host); a node on loopback cannot be routed around a tunnel")
    parser.add_argument("--tls-cert", choices=sorted(TLS_CERTS), default="self",
                        help="self: self-signed for secure.kivo.test (pinned); ca: signed by the test CA")
    parser.add_argument("--doh-port", type=int, default=None,
                        help="TLS port for DNS-over-HTTPS clients, which verify normally: always the "
                             "certificate signed by the test CA; 0 picks a free port")
    parser.add_argument("--ready-file", help="JSON file written once everything listens")
    args = parser.parse_args(argv)
    if args.http_port is None and args.tls_port is None and args.doh_port is None:
        parser.error("give at least one --http-port, --tls-port or --doh-port")
    return args


def listen(host, port):
    sock = socket.socket(socket.AF_INET6 if ":" in host else socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind((host, port))
    sock.listen(128)
    sock.setblocking(False)
    return sock


def hypercorn_config(tls_cert):
    config = Config()
    config.accesslog = None
    config.errorlog = "-"
    config.graceful_timeout = 1
    config.keep_alive_timeout = 30
    certfile, keyfile = TLS_CERTS[tls_cert]
    config.certfile = str(CERTS / certfile)
    config.keyfile = str(CERTS / keyfile)
    return config


def write_ready(path, info):
    tmp = f"{path}.tmp{os.getpid()}"
    with open(tmp, "w", encoding="utf-8") as out:
        json.dump(info, out)
    os.replace(tmp, path)


async def serve(args):
    loop = asyncio.get_running_loop()
    stop = asyncio.Event()
    for sig in (signal.SIGINT, signal.SIGTERM):
        loop.add_signal_handler(sig, stop.set)

    node_host = args.node_host or args.host
    ss = SsServer(node_host, args.ss_port, SS_METHOD)
    ss.start()
    echo_servers = {}
    try:
        fleet = NodeFleet({}, ss.port, ss.password, node_host)
        app = BackendApp(fleet)
        for row in demo_data.NODES:
            echo_servers[row[0]] = await start_echo(node_host, row[0], app.echo_delays, (node_host, ss.port))
        fleet.echo_ports.update({nid: s.sockets[0].getsockname()[1] for nid, s in echo_servers.items()})

        config = hypercorn_config(args.tls_cert)
        context = WorkerContext()
        connections = set()

        async def on_connection(reader, writer):
            # Answers go out at once, not held back until the client's delayed ACK.
            writer.get_extra_info("socket").setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            CONNECTION.set(writer)
            task = asyncio.current_task()
            connections.add(task)
            try:
                await TCPServer(app, loop, config, context, reader, writer)
            finally:
                connections.discard(task)

        async def serve_tls(port, ssl_config):
            sock = listen(args.host, port)
            servers.append(await asyncio.start_server(
                on_connection, sock=sock, ssl=ssl_config.create_ssl_context(),
                ssl_handshake_timeout=ssl_config.ssl_handshake_timeout))
            return sock.getsockname()[1]

        servers, http_ports, tls_port, doh_port = [], [], None, None
        for port in args.http_port or []:
            sock = listen(args.host, port)
            http_ports.append(sock.getsockname()[1])
            servers.append(await asyncio.start_server(on_connection, sock=sock))
        if http_ports:
            app.plain_base = f"http://{args.host}:{http_ports[0]}"
        if args.tls_port is not None:
            tls_port = await serve_tls(args.tls_port, config)
        if args.doh_port is not None:
            doh_port = await serve_tls(args.doh_port, hypercorn_config("ca"))

        info = {"http": http_ports, "tls": tls_port, "doh": doh_port, "ss_port": ss.port, "ss_method": SS_METHOD,
                "echo_ports": {str(k): v for k, v in fleet.echo_ports.items()}, "pid": os.getpid(),
                "tls_cert": args.tls_cert, "node_host": node_host}
        if args.ready_file:
            write_ready(args.ready_file, info)
        for port in http_ports:
            print(f"kivo backend: http://{args.host}:{port}", flush=True)
        if tls_port is not None:
            print(f"kivo backend: https://{args.host}:{tls_port} (h2, cert {args.tls_cert})", flush=True)
        if doh_port is not None:
            print(f"kivo backend: DNS over HTTPS https://{args.host}:{doh_port}/dns-query (cert ca)", flush=True)
        print(f"kivo backend: ss-server {node_host}:{ss.port} ({SS_METHOD}); "
              f"node echo ports {min(fleet.echo_ports.values())}..{max(fleet.echo_ports.values())}",
              flush=True)

        await stop.wait()
        print("kivo backend: stopping", flush=True)
        context.terminated = True
        for server in servers:
            server.close()
        for task in list(connections):
            task.cancel()
        await asyncio.gather(*connections, return_exceptions=True)
    finally:
        for server in echo_servers.values():
            server.close()
        ss.stop()


def main(argv):
    args = parse_args(argv)
    logging.basicConfig(level=logging.INFO, format="%(asctime)s %(name)s: %(message)s", stream=sys.stderr)
    for name in ("asyncio", "hypercorn.error"):
        logging.getLogger(name).addFilter(DropNoise())
    asyncio.run(serve(args))


if __name__ == "__main__":
    main(sys.argv[1:])
