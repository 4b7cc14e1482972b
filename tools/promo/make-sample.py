#!/usr/bin/env python3
"""Makes the sample promotion folder (assets/promo-sample): three made-up games of the studio,
each with a 128 x 128 PNG icon and a short looping GIF clip of 192 x 108 at 12 frames a second,
and the list that names them. Pure Python (zlib and struct only), so it runs on any machine:

    tools/promo/make-sample.py [OUT_DIR]

The list's addresses start with "{{base}}", which `wellspring-promo serve` replaces with the
address it serves on (http://127.0.0.1:PORT), so the same folder serves on any port.
"""
import json
import math
import os
import struct
import sys
import zlib

W, H = 192, 108
FRAMES = 24
DELAY_CS = 8  # 1/100 s per frame: 12.5 frames a second, a 1.9 s loop

# One palette for every clip (GIF colour tables hold 2^n entries).
PALETTE = [
    (0x0b, 0x25, 0x36), (0x12, 0x3a, 0x52), (0x1f, 0x8f, 0xb4), (0x5f, 0xd4, 0xe8),
    (0xff, 0xd3, 0x6b), (0xff, 0x9f, 0x43), (0xe8, 0x5d, 0x75), (0xf4, 0xfb, 0xfd),
    (0x3c, 0xb3, 0x71), (0x8a, 0x5c, 0xf6), (0x2b, 0x4d, 0x61), (0x17, 0x50, 0x6b),
    (0xb9, 0xdf, 0xe8), (0x6b, 0x3f, 0x1d), (0xc0, 0x39, 0x2b), (0x00, 0x00, 0x00),
]


# ---- pictures: a frame is a list of rows of palette indices ----

def canvas(fill):
    return [[fill] * W for _ in range(H)]


def disc(img, cx, cy, r, colour):
    for y in range(max(0, int(cy - r)), min(len(img), int(cy + r) + 1)):
        for x in range(max(0, int(cx - r)), min(len(img[0]), int(cx + r) + 1)):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                img[y][x] = colour


def box(img, x0, y0, x1, y1, colour):
    for y in range(max(0, int(y0)), min(len(img), int(y1))):
        for x in range(max(0, int(x0)), min(len(img[0]), int(x1))):
            img[y][x] = colour


def lantern_frame(t):
    """Lantern Drift: lanterns rising over a dark lake."""
    img = canvas(0)
    box(img, 0, 78, W, H, 1)
    for i, (x, speed, size) in enumerate([(30, 1.0, 9), (80, 1.4, 7), (130, 0.8, 10), (170, 1.2, 6)]):
        y = 90 - ((t * speed * 110 + i * 37) % 110)
        disc(img, x + 6 * math.sin(t * 6.28 + i), y, size, 5 if i % 2 else 4)
        disc(img, x + 6 * math.sin(t * 6.28 + i), y + 1, size * 0.45, 7)
    return img


def orbit_frame(t):
    """Orbit Garden: moons circling a green planet."""
    img = canvas(0)
    for sx, sy in [(12, 10), (40, 90), (150, 20), (180, 80), (100, 8)]:
        img[sy][sx] = 7
    disc(img, W / 2, H / 2, 22, 8)
    disc(img, W / 2 - 7, H / 2 - 7, 7, 3)
    for i, (radius, speed, colour) in enumerate([(36, 1, 4), (48, -1, 9), (30, 2, 6)]):
        a = t * 6.283 * speed + i * 2.1
        disc(img, W / 2 + radius * 1.6 * math.cos(a), H / 2 + radius * 0.8 * math.sin(a), 5, colour)
    return img


def tiles_frame(t):
    """Tidy Tiles: a row of tiles sliding into place."""
    img = canvas(11)
    colours = [6, 4, 3, 8, 9]
    for i, colour in enumerate(colours):
        phase = (t * 2 + i * 0.2) % 2
        ease = min(1.0, phase) if phase < 1 else 1.0 - min(1.0, phase - 1)
        x = 14 + i * 34
        y = 18 + (1 - ease) * 40
        box(img, x, y, x + 28, y + 28, colour)
        box(img, x + 4, y + 4, x + 12, y + 8, 7)
    box(img, 10, 80, W - 10, 84, 12)
    return img


# ---- GIF ----

def lzw(indices, min_code=4):
    clear, end = 1 << min_code, (1 << min_code) + 1
    out, bits, nbits = bytearray(), 0, 0
    size = min_code + 1

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    table = {bytes([i]): i for i in range(clear)}
    nxt = end + 1
    emit(clear)
    word = b""
    for i in indices:
        c = bytes([i])
        if word + c in table:
            word += c
            continue
        emit(table[word])
        if nxt < 4096:
            table[word + c] = nxt
            nxt += 1
            if nxt > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            table = {bytes([j]): j for j in range(clear)}
            nxt, size = end + 1, min_code + 1
        word = c
    if word:
        emit(table[word])
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def gif(frames):
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", W, H, 0xF3, 0, 0)  # global table of 16 colours
    for r, g, b in PALETTE:
        out += bytes([r, g, b])
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for frame in frames:
        out += b"\x21\xF9\x04\x00" + struct.pack("<H", DELAY_CS) + b"\x00\x00"
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, W, H, 0)
        data = lzw([p for row in frame for p in row])
        out += b"\x04"
        for i in range(0, len(data), 255):
            chunk = data[i:i + 255]
            out += bytes([len(chunk)]) + chunk
        out += b"\x00"
    out += b"\x3B"
    return bytes(out)


# ---- PNG icons ----

def png(width, height, pixel):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(pixel(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def icon(back, front, motif):
    size, radius = 128, 28

    def pixel(x, y):
        # rounded square: outside the corners is transparent
        cx = min(max(x, radius), size - 1 - radius)
        cy = min(max(y, radius), size - 1 - radius)
        if (x - cx) ** 2 + (y - cy) ** 2 > radius * radius:
            return (0, 0, 0, 0)
        colour = front if motif(x / size, y / size) else back
        return (*PALETTE[colour], 255)

    return png(size, size, pixel)


GAMES = [
    {
        "slug": "lantern-drift",
        "name": "Lantern Drift",
        "promoting": True,
        "frame": lantern_frame,
        "icon": icon(0, 4, lambda u, v: (u - 0.5) ** 2 + (v - 0.45) ** 2 < 0.06 or (0.42 < u < 0.58 and 0.68 < v < 0.78)),
    },
    {
        "slug": "orbit-garden",
        "name": "Orbit Garden",
        "promoting": True,
        "frame": orbit_frame,
        "icon": icon(0, 8, lambda u, v: (u - 0.5) ** 2 + (v - 0.5) ** 2 < 0.05 or (u - 0.8) ** 2 + (v - 0.25) ** 2 < 0.006),
    },
    {
        "slug": "tidy-tiles",
        "name": "Tidy Tiles",
        "promoting": False,
        "frame": tiles_frame,
        "icon": icon(11, 6, lambda u, v: (0.2 < u < 0.45 or 0.55 < u < 0.8) and (0.2 < v < 0.45 or 0.55 < v < 0.8)),
    },
]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets", "promo-sample")
    os.makedirs(os.path.join(out, "icons"), exist_ok=True)
    os.makedirs(os.path.join(out, "clips"), exist_ok=True)
    entries = []
    for game in GAMES:
        with open(os.path.join(out, "icons", game["slug"] + ".png"), "wb") as f:
            f.write(game["icon"])
        with open(os.path.join(out, "clips", game["slug"] + ".gif"), "wb") as f:
            f.write(gif([game["frame"](i / FRAMES) for i in range(FRAMES)]))
        entries.append({
            "name": game["name"],
            "iconUrl": "{{base}}/icons/" + game["slug"] + ".png",
            "storeUrl": "https://store.example.com/apps/" + game["slug"],
            "isPromoting": game["promoting"],
            "videoUrl": "{{base}}/clips/" + game["slug"] + ".gif",
        })
    # The list begins with the UTF-8 byte-order mark, as the studio's list files do.
    with open(os.path.join(out, "promotions.json"), "wb") as f:
        f.write(b"\xef\xbb\xbf" + json.dumps(entries, indent=2).encode("utf-8") + b"\n")


if __name__ == "__main__":
    main()
