"""HTTP answers as the app hands them to the server."""

import json


class Response:
    def __init__(self, status, body=b"", content_type="application/json; charset=utf-8", zeros=0, rate=0,
                 stall_after=None, stream=None, length=True, headers=()):
        self.status = status
        self.headers = list(headers)  # more (name, value) text pairs, e.g. a redirect's location
        self.body = body
        self.content_type = content_type
        self.zeros = zeros  # a streamed body of this many zero bytes instead of body
        self.rate = rate  # bytes per second of the streamed body; 0: as fast as possible
        self.stall_after = stall_after  # bytes after which the stream stops until the client leaves
        self.stream = stream  # a paced body of these bytes instead of zeros
        self.length = length  # false: no Content-Length


def json_response(status, value):
    return Response(status, json.dumps(value, ensure_ascii=False).encode("utf-8"))


def error_response(error):
    return json_response(error.status, {"error": {"code": error.code, "message": error.message}})


def html_response(status, title, body_html):
    page = (f"<!DOCTYPE html><html lang=\"zh-Hant-HK\"><head><meta charset=\"utf-8\"><title>{title}"
            f"</title></head><body>{body_html}</body></html>")
    return Response(status, page.encode("utf-8"), "text/html; charset=utf-8")
