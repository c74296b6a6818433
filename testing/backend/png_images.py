"""Small PNG images drawn in code, so the back end ships no binary artwork."""

import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode_png(width, height, rows, alpha=False):
    """rows: one bytes object of width*3 RGB (width*4 RGBA with alpha) bytes per line."""
    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header)
            + _chunk(b"IDAT", zlib.compress(raw, 9)) + _chunk(b"IEND", b""))


def _mix(a, b, t):
    return bytes(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def banner(top, bottom, width=720, height=280):
    """A vertical gradient with a lighter band across the middle."""
    rows = []
    for y in range(height):
        colour = _mix(top, bottom, y / (height - 1))
        if height * 2 // 5 <= y < height * 3 // 5:
            colour = _mix(colour, (255, 255, 255), 0.25)
        rows.append(colour * width)
    return encode_png(width, height, rows)


def round_icon(colour, size=64):
    """A filled disc on a transparent square, as used for node and website icons (an opaque
    corner would show as a white square on the dark theme)."""
    clear = b"\x00\x00\x00\x00"
    fill = bytes(colour) + b"\xff"
    centre = (size - 1) / 2
    radius2 = (size / 2 - 1) ** 2
    rows = []
    for y in range(size):
        rows.append(b"".join(
            fill if (x - centre) ** 2 + (y - centre) ** 2 <= radius2 else clear
            for x in range(size)))
    return encode_png(size, size, rows, alpha=True)
