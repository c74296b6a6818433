"""ShadowsocksR node links: ssr:// + base64url(server:port:protocol:method:obfs:b64(password)/?query)."""

import base64


def b64url(data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    return base64.urlsafe_b64encode(data).decode("ascii").rstrip("=")


def make_link(server, port, method, password, remark, duration, protocol="origin", obfs="plain"):
    main = ":".join([server, str(port), protocol, method, obfs, b64url(password)])
    query = "&".join([
        "obfsparam=" + b64url(""),
        "protoparam=" + b64url(""),
        "remark=" + b64url(remark),
        "duration=" + b64url(str(duration)),
    ])
    return "ssr://" + b64url(main + "/?" + query)


def parse_link(link):
    """The link's fields as a dict; used by tests and by nobody else."""
    def decode(text):
        return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4)).decode("latin-1")

    body = decode(link[len("ssr://"):])
    main, query = body.split("/")
    server, port, protocol, method, obfs, password = main.split(":")
    fields = {"server": server, "port": int(port), "protocol": protocol, "method": method,
              "obfs": obfs, "password": decode(password)}
    for pair in query[1:].split("&"):
        key, _, value = pair.partition("=")
        fields[key] = decode(value)
    return fields
