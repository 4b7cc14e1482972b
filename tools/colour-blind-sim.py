#!/usr/bin/env python3
"""Shows a screenshot as a player with red/green colour blindness sees it.

Usage: tools/colour-blind-sim.py IN.png OUT-PREFIX
Writes OUT-PREFIX-deuteranopia.png and OUT-PREFIX-protanopia.png.

Applies the standard simulation matrices of Machado, Oliveira and Fernandes (2009, severity
1.0) to each pixel in linear RGB (the sRGB curve taken off before and put back after), the
usual way to check that a look does not rely on the red/green difference alone. Reads and
writes 8-bit RGB or RGBA PNGs without interlacing (what the game's screenshots are) with the
standard library only; a 540 x 960 picture takes a few seconds.
"""
import struct
import sys
import zlib

MATRICES = {
    "deuteranopia": ((0.367322, 0.860646, -0.227968),
                     (0.280085, 0.672501, 0.047413),
                     (-0.011820, 0.042940, 0.968881)),
    "protanopia": ((0.152286, 1.052583, -0.204868),
                   (0.114503, 0.786281, 0.099216),
                   (-0.003882, -0.048116, 1.051998)),
}


def to_linear(c):
    c /= 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def to_srgb(v):
    v = min(1.0, max(0.0, v))
    c = v * 12.92 if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055
    return int(round(c * 255))


LINEAR = [to_linear(float(i)) for i in range(256)]
STEPS = 4096
SRGB = [to_srgb(i / (STEPS - 1)) for i in range(STEPS)]


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA without interlacing is read")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    return width, height, channels, rows


def write_png(path, width, height, channels, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    colour = 2 if channels == 3 else 6
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        out.write(chunk(b"IEND", b""))


def simulate(rows, channels, m):
    (a, b, c), (d, e, f), (g, h, i) = m
    top = STEPS - 1
    out = []
    for row in rows:
        line = bytearray(row)
        for x in range(0, len(row), channels):
            r, gr, bl = LINEAR[row[x]], LINEAR[row[x + 1]], LINEAR[row[x + 2]]
            for k, v in enumerate((a * r + b * gr + c * bl, d * r + e * gr + f * bl, g * r + h * gr + i * bl)):
                line[x + k] = SRGB[int(min(1.0, max(0.0, v)) * top)]
        out.append(line)
    return out


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        width, height, channels, rows = read_png(argv[1])
    except (OSError, ValueError, zlib.error) as e:
        print(f"colour-blind-sim: cannot read {argv[1]}: {e}", file=sys.stderr)
        return 1
    for name, m in MATRICES.items():
        target = f"{argv[2]}-{name}.png"
        write_png(target, width, height, channels, simulate(rows, channels, m))
        print(target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
