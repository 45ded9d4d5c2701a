"""The PNG writer shared by the asset generators (standard library only)."""

import os
import struct
import zlib


def clamp8(v):
    return max(0, min(255, int(round(v))))


def write_rgba(path, width, height, pixels):
    """pixels: bytes of RGBA rows, top row first."""
    raw = bytearray()
    stride = width * 4
    for y in range(height):
        raw.append(0)  # filter: none
        raw += pixels[y * stride:(y + 1) * stride]

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    directory = os.path.dirname(path)
    if directory:
        os.makedirs(directory, exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def write_png(path, width, height, pixel, offset=0.0):
    """pixel(x, y) -> (r, g, b, a) in 0..255; y goes down; `offset` shifts the sample point
    (0.5 samples pixel centres)."""
    rows = bytearray()
    for y in range(height):
        for x in range(width):
            r, g, b, a = pixel(x + offset, y + offset) if offset else pixel(x, y)
            rows += bytes((clamp8(r), clamp8(g), clamp8(b), clamp8(a)))
    write_rgba(path, width, height, rows)


def write_sprites(folder, sprites, write=write_png):
    """Writes each entry of `sprites` (file name -> (width, height, pixel function)) into `folder`."""
    os.makedirs(folder, exist_ok=True)
    for name, (width, height, pixel) in sprites.items():
        write(os.path.join(folder, name), width, height, pixel)
        print("wrote", os.path.normpath(os.path.join(folder, name)))
