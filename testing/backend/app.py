"""The ASGI application served on every listener: API, status, DoH, images, pages, control."""

import asyncio
import contextvars
import html
import json
import logging
import re
import traceback
from urllib.parse import parse_qsl

import control
import demo_data
# Importing a methods module registers its remote methods.
import methods_catalogue
import methods_nodes  # noqa: F401
import methods_orders  # noqa: F401
import methods_tickets  # noqa: F401
import methods_users  # noqa: F401
import png_images
from api_error import ApiError, Params, bad_param
from doh import DohZone
from echo_server import EchoDelays
from faults import Faults
from request_log import RequestLog
from responses import Response, error_response, html_response, json_response
from rpc_registry import METHODS, Call
from store import Store
from update_files import UpdateFiles

log = logging.getLogger("backend")
# The connection's stream writer, set by the server for each accepted connection.
CONNECTION = contextvars.ContextVar("connection", default=None)
API_PATH = re.compile(r"^/api/([^/]+)/([^/]+)/([^/]+)$")
MAX_BODY = 1 << 20
MAX_DOWNLOAD = 100 << 20
CHUNK = 64 << 10
PACED_PIECE_MIN = 1 << 10
STALL_LIMIT_S = 120


class Request:
    def __init__(self, scope, body):
        self.scope = scope
        self.method = scope["method"]
        self.path = scope["path"]
        self.body = body
        self.headers = {k.decode("latin-1").lower(): v.decode("latin-1") for k, v in scope["headers"]}
        self.query = dict(parse_qsl(scope["query_string"].decode("latin-1"), keep_blank_values=True,
                                    encoding="utf-8", errors="replace"))

    @property
    def base_url(self):
        host = self.headers.get("host") or self.headers.get(":authority")
        if not host:
            server = self.scope.get("server") or ("127.0.0.1", 0)
            host = f"{server[0]}:{server[1]}"
        return f"{self.scope.get('scheme', 'http')}://{host}"

    def form(self):
        if not self.body:
            return {}
        content_type = self.headers.get("content-type", "")
        if content_type and not content_type.startswith("application/x-www-form-urlencoded"):
            raise ApiError(-400, "不支援的內容類型")
        try:
            text = self.body.decode("utf-8")
            return dict(parse_qsl(text, keep_blank_values=True, encoding="utf-8", errors="strict"))
        except UnicodeDecodeError:
            raise ApiError(-400, "表單編碼錯誤") from None


class Drop(Exception):
    """Close the connection without an answer."""


class BackendApp:
    def __init__(self, fleet):
        self.fleet = fleet
        # The first plain HTTP listener: the network test's download URLs point there, since a
        # plain client rejects the pinned certificate of the TLS port.
        self.plain_base = None
        self.store = Store()
        self.faults = Faults()
        self.zone = DohZone()
        self.echo_delays = EchoDelays()
        self.requests = RequestLog()
        self.images = {}
        self.updates = UpdateFiles()

    def reset(self):
        self.store = Store()
        self.faults.reset()
        self.zone.reset()
        self.echo_delays.reset()
        self.requests.clear()
        self.fleet.reset()
        self.updates.reset()
        methods_catalogue.reset()

    async def __call__(self, scope, receive, send):
        if scope["type"] == "lifespan":
            await self._lifespan(receive, send)
            return
        if scope["type"] != "http":
            return
        try:
            body = await self._read_body(receive)
            request = Request(scope, body)
            self._log_request(request)
            response = await self._route(request)
        except Drop:
            writer = CONNECTION.get()
            if writer is not None:
                writer.transport.abort()
            return
        except ApiError as error:
            response = error_response(error)
        except Exception:
            log.error("unexpected failure:\n%s", traceback.format_exc())
            response = error_response(ApiError(-500, "內部錯誤", 500))
        await self._send(send, receive, response)

    @staticmethod
    async def _lifespan(receive, send):
        while True:
            message = await receive()
            if message["type"] == "lifespan.startup":
                await send({"type": "lifespan.startup.complete"})
            elif message["type"] == "lifespan.shutdown":
                await send({"type": "lifespan.shutdown.complete"})
                return

    @staticmethod
    async def _read_body(receive):
        chunks, size = [], 0
        while True:
            message = await receive()
            if message["type"] == "http.disconnect":
                raise Drop()
            chunk = message.get("body", b"")
            size += len(chunk)
            if size > MAX_BODY:
                raise ApiError(-413, "請求過大", 413)
            chunks.append(chunk)
            if not message.get("more_body", False):
                return b"".join(chunks)

    def _log_request(self, request):
        try:
            form = request.form() if request.path.startswith("/api/") else {}
        except ApiError:
            form = {"<unreadable>": ""}
        client = request.scope.get("client") or ("",)
        self.requests.add(request.method, request.path, request.query, form,
                          request.scope.get("http_version", ""), request.scope.get("scheme", ""), client[0])

    @staticmethod
    async def _send(send, receive, response):
        streamed = response.stream is not None or response.zeros
        length = len(response.stream) if response.stream is not None else response.zeros or len(response.body)
        headers = [(b"content-type", response.content_type.encode())]
        if response.length:
            headers.append((b"content-length", str(length).encode()))
        headers += [(name.encode(), value.encode()) for name, value in response.headers]
        await send({"type": "http.response.start", "status": response.status, "headers": headers})
        if not streamed:
            await send({"type": "http.response.body", "body": response.body})
            return
        # Paced bodies go out in pieces of about 20 ms, each no earlier than the rate allows, and
        # stop when the client leaves.
        piece = min(CHUNK, max(PACED_PIECE_MIN, response.rate // 50)) if response.rate else CHUNK
        end = length if response.stall_after is None else min(length, response.stall_after)
        loop = asyncio.get_running_loop()
        started, sent, chunk = loop.time(), 0, bytes(piece)
        source = memoryview(response.stream) if response.stream is not None else None
        gone = asyncio.ensure_future(receive())  # the next message is the client's disconnect
        try:
            while sent < end and not gone.done():
                size = min(piece, end - sent)
                part = bytes(source[sent:sent + size]) if source is not None else chunk[:size]
                if response.rate:
                    wait = started + (sent + len(part)) / response.rate - loop.time()
                    if wait > 0:
                        await asyncio.wait({gone}, timeout=wait)
                        if gone.done():
                            break
                sent += len(part)
                await send({"type": "http.response.body", "body": part, "more_body": sent < length})
            if sent < length and not gone.done():
                await asyncio.wait({gone}, timeout=STALL_LIMIT_S)  # stalled until the client gives up
        finally:
            gone.cancel()

    async def _route(self, request):
        path, method = request.path, request.method
        if path == "/api/status" and method in ("GET", "HEAD"):
            return json_response(200, {"result": "ok"})
        match = API_PATH.match(path)
        if match:
            if method != "POST":
                raise ApiError(-405, "只接受 POST", 405)
            return await self._rpc(request, *match.groups())
        if path.startswith("/_control/"):
            return await control.handle(self, request)
        if method not in ("GET", "HEAD", "POST"):
            raise ApiError(-405, "不支援的方法", 405)
        if path in ("/dns-query", "/resolve"):
            return await self._doh(request, path)
        if path.startswith("/images/") and path.endswith(".png"):
            return self._image(path[len("/images/"):-len(".png")])
        if path == "/__down":
            return self._download(request)
        if path.startswith("/updates/"):
            entry = self.updates.get(path[len("/updates/"):])
            return Response(200, content_type="application/octet-stream", stream=entry["data"],
                            rate=entry["rate"], length=entry["length"])
        if path == "/__status":
            return await self._status_page(request)
        if path == "/__redirect":
            return self._redirect(request)
        if path.startswith("/pay/"):
            return self._pay_page(request, path[len("/pay/"):])
        if path in ("/hello", "/download"):
            return html_response(200, "Kivo", "<h1>Kivo test page</h1><p>你好，這是 Kivo 測試頁。</p>")
        raise ApiError(-404, "找不到頁面", 404)

    async def _rpc(self, request, version, module, name):
        key = f"{module}.{name}"
        delay = self.faults.latency_for(key)
        if delay:
            await asyncio.sleep(delay / 1000)
        fault = self.faults.take(key)
        if fault is not None:
            return self._forced(fault)
        entry = METHODS.get((module, name))
        if entry is None or version not in entry.versions:
            raise ApiError(-404, f"未知方法: /api/{version}/{module}/{name}", 404)
        params = Params(request.form())
        needs_session = entry.auth(params) if callable(entry.auth) else entry.auth
        user, udid = None, request.query.get("udid", "")
        if needs_session:
            user, _ = self.store.session_user(request.query.get("id", ""), request.query.get("token", ""))
        call = Call(self.store, params, request.query, user, udid, request.base_url, self.fleet,
                    self.plain_base or request.base_url)
        return json_response(200, {"result": entry.handler(call)})

    @staticmethod
    def _forced(fault):
        if fault.get("drop"):
            raise Drop()
        if "body" in fault:
            return Response(fault.get("status", 500), fault["body"].encode("utf-8"),
                            fault.get("content_type", "text/html; charset=utf-8"))
        code = fault.get("code", -fault.get("status", 500))
        raise ApiError(code, fault.get("message", "模擬錯誤"), fault.get("status"))

    async def _doh(self, request, path):
        name = request.query.get("name", "").strip()
        if not name:
            raise ApiError(-400, "缺少參數: name", 400)
        delay = self.faults.latency_for(path)
        if delay:
            await asyncio.sleep(delay / 1000)
        fault = self.faults.doh.get(path)
        if fault is not None:
            if fault["mode"] == "drop":
                raise Drop()
            if fault["mode"] == "status":
                return Response(fault["status"], b"", "application/dns-json")
        answer = self.zone.answer(name, request.query.get("type", "A"))
        if fault is not None:  # empty: the name has no address
            answer.pop("Answer", None)
            answer["Status"] = 3
        return Response(200, json.dumps(answer).encode(), "application/dns-json")

    def _image(self, name):
        if name not in self.images:
            self.images[name] = self._draw(name)
        return Response(200, self.images[name], "image/png")

    @staticmethod
    def _draw(name):
        kind, _, number = name.partition("_")
        rows = {"banner": demo_data.BANNERS, "node": demo_data.NODES, "site": demo_data.WEBSITES}.get(kind)
        row = next((r for r in rows or [] if str(r[0]) == number), None)
        if row is None:
            raise ApiError(-404, "找不到圖片", 404)
        if kind == "banner":
            return png_images.banner(*row[2])
        return png_images.round_icon(row[5] if kind == "node" else row[3])

    async def _status_page(self, request):
        """A page answered with the status asked for (default 200), after the latency set for "__status"."""
        code = request.query.get("code", "200")
        if not code.isdigit() or not 200 <= int(code) <= 599:
            raise bad_param("code")
        delay = self.faults.latency_for("__status")
        if delay:
            await asyncio.sleep(delay / 1000)
        if int(code) in (204, 304):
            return Response(int(code), content_type="text/html; charset=utf-8")
        return html_response(int(code), "Kivo", f"<p>status {code}</p>")

    @staticmethod
    def _redirect(request):
        """A 302 to the path (on this server) or absolute URL in "to"."""
        target = request.query.get("to", "")
        if not target:
            raise bad_param("to")
        return Response(302, content_type="text/html; charset=utf-8", headers=[("location", target)])

    @staticmethod
    def _download(request):
        def number(name, default):
            value = request.query.get(name)
            if value is None:
                return default
            if not value.isdigit():
                raise bad_param(name)
            return int(value)

        size = number("bytes", 0)
        if not 0 < size <= MAX_DOWNLOAD:
            raise bad_param("bytes")
        return Response(200, content_type="application/octet-stream", zeros=size, rate=number("rate", 0),
                        stall_after=number("stall_after", None))

    def _pay_page(self, request, trade_no):
        order = self.store.orders.get(trade_no)
        if order is None:
            return html_response(404, "訂單不存在", "<h1>訂單不存在</h1>")
        if request.method == "POST":
            self.store.pay(order)
        if self.store.refresh_order(order)["state"] == 2:
            return html_response(200, "付款成功", f"<h1>付款成功</h1><p>{html.escape(order['name'])}</p>")
        return html_response(200, "模擬付款", (
            f"<h1>模擬付款</h1><p>{html.escape(order['name'])}：¥{order['amount'] / 100:.2f}</p>"
            f"<form method=\"post\"><button type=\"submit\">確認付款</button></form>"))
