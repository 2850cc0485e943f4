#!/usr/bin/python3
"""Draws the converter's main icon, Velmorin.ico: 16 x 16, 32 x 32 and 48 x 48 at 32 bits
per pixel (uncompressed bitmaps with alpha), a ruler over a pair of arrows.

Needs Pillow (Debian: python3-pil). Run it from anywhere: /usr/bin/python3 make_icon.py
"""
import os
import struct

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))


def draw(size):
    scale = 4
    n = size * scale
    img = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    r = n // 8
    d.rounded_rectangle([0, 0, n - 1, n - 1], radius=r, fill=(28, 92, 168, 255))
    # ruler
    top, bottom = n * 3 // 16, n * 7 // 16
    d.rectangle([n // 8, top, n * 7 // 8, bottom], fill=(250, 214, 90, 255))
    for i in range(9):
        x = n // 8 + i * (n * 6 // 8) // 8
        d.line([x, top, x, top + (bottom - top) * (2 if i % 2 == 0 else 1) // 3], fill=(60, 40, 10, 255), width=max(1, n // 48))
    # arrows both ways
    y = n * 11 // 16
    w = max(2, n // 16)
    d.line([n // 6, y, n * 5 // 6, y], fill=(255, 255, 255, 255), width=w)
    a = n // 8
    d.polygon([(n // 8, y), (n // 8 + a, y - a * 2 // 3), (n // 8 + a, y + a * 2 // 3)], fill=(255, 255, 255, 255))
    d.polygon([(n * 7 // 8, y), (n * 7 // 8 - a, y - a * 2 // 3), (n * 7 // 8 - a, y + a * 2 // 3)], fill=(255, 255, 255, 255))
    return img.resize((size, size), Image.LANCZOS)


def bmp_entry(img):
    """One icon image: BITMAPINFOHEADER, BGRA rows bottom-up, then the AND mask."""
    w, h = img.size
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    px = img.load()
    rows = b"".join(
        bytes(b for x in range(w) for b in (px[x, y][2], px[x, y][1], px[x, y][0], px[x, y][3]))
        for y in range(h - 1, -1, -1))
    stride = ((w + 31) // 32) * 4
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        bits = bytearray(stride)
        for x in range(w):
            if px[x, y][3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + rows + bytes(mask)


def main():
    sizes = (16, 32, 48)
    entries = [bmp_entry(draw(s)) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, entries):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(os.path.join(HERE, "Velmorin.ico"), "wb") as f:
        f.write(out + b"".join(entries))


if __name__ == "__main__":
    main()
