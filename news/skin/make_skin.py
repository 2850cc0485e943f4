#!/usr/bin/python3
"""Draws the pictures of the news window's skin into this folder.

Needs Pillow (Debian: python3-pil). Run it from anywhere: /usr/bin/python3 make_skin.py
The output is deterministic, so the committed pictures only change when this script does.

    GetFTopLeftImage.jpg    81 x 49    title strip, left corner (curved top, emblem)
    GetFTopCenterImage.jpg  1024 x 49  title strip, middle (drag handle)
    GetFTopRightImage.jpg   94 x 49    title strip, right corner (curved top)
    LeftImage.jpg           10 x 800   left side strip
    RightImage.jpg          13 x 800   right side strip
    BottomLeftImage.jpg     10 x 12    bottom strip, left end
    BottomCenterImage.jpg   1024 x 12  bottom strip
    BottomRightImage.jpg    13 x 12    bottom strip, right end
    MinImage.bmp            17 x 19    grey round button with a bar (24-bit, uncompressed)
    CloseImage.bmp          17 x 19    grey round button with a cross (24-bit, uncompressed)
    Tessavin.ico            32 x 32    program icon, 16 colours

JPEGs are baseline JFIF with three 8-bit components. The buttons are drawn transparent by
the program: every pixel of the bottom-left pixel's colour (KEY) is left out.
"""
import math
import os
import struct

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))

OUTSIDE = (58, 62, 70)   # beyond the curved corners
KEY = (255, 0, 255)      # the buttons' transparent colour

# Title strip, one colour per row (49 rows): dark rim, highlight, two blue bands,
# a light seam, a deep band and a dark foot.
def _title_rows():
    rows = []
    for y in range(49):
        if y == 0:
            c = (18, 44, 104)
        elif y <= 2:
            c = (156, 196, 244)
        elif y <= 14:
            t = (y - 3) / 11
            c = (int(96 - 30 * t), int(146 - 32 * t), int(222 - 20 * t))
        elif y <= 28:
            t = (y - 15) / 13
            c = (int(44 - 12 * t), int(90 - 18 * t), int(182 - 20 * t))
        elif y == 29:
            c = (124, 170, 234)
        elif y <= 46:
            t = (y - 30) / 16
            c = (int(24 - 8 * t), int(64 - 18 * t), int(146 - 30 * t))
        else:
            c = (10, 26, 72)
        rows.append(c)
    return rows


TITLE = _title_rows()


def clamp(v):
    return max(0, min(255, int(round(v))))


def shade(c, d):
    return tuple(clamp(v + d) for v in c)


def sheen(x):
    """A soft lighter sweep along the title strip (x in the middle picture's columns)."""
    return 16 * math.sin(math.pi * x / 1024)


def save_jpeg(img, name):
    img.convert("RGB").save(os.path.join(HERE, name), "JPEG", quality=92,
                            progressive=False, optimize=False, subsampling=0)


def save_bmp(img, name):
    img.convert("RGB").save(os.path.join(HERE, name), "BMP")


def title_picture(width, offset, corner):
    """A piece of the title strip; offset is its column in the middle picture's sweep.
    corner: None, "left" or "right" for a curved top corner of radius 12."""
    img = Image.new("RGB", (width, 49))
    px = img.load()
    r = 12
    for x in range(width):
        d = sheen(min(max(offset + x, 0), 1023)) if corner is None else sheen(offset)
        for y in range(49):
            px[x, y] = shade(TITLE[y], d)
    if corner:
        cx = r if corner == "left" else width - 1 - r
        for x in range(width):
            for y in range(r + 1):
                dx = (cx - x) if corner == "left" else (x - cx)
                if dx <= 0:
                    continue
                dist = math.hypot(dx, r - y)
                if dist > r + 0.5:
                    px[x, y] = OUTSIDE
                elif dist > r - 1.0:
                    px[x, y] = TITLE[0]
        # the outer edge below the curve
        edge = 0 if corner == "left" else width - 1
        for y in range(r, 49):
            px[edge, y] = TITLE[0]
    return img


def emblem(img):
    """A small globe in the left corner: rings of light blue with a lime meridian."""
    px = img.load()
    cx, cy, rad = 30, 22, 11
    for x in range(cx - rad - 1, cx + rad + 2):
        for y in range(cy - rad - 1, cy + rad + 2):
            d = math.hypot(x - cx, y - cy)
            if d <= rad:
                light = 1 - d / rad
                c = (clamp(70 + 150 * light), clamp(130 + 110 * light), 250)
                if abs(x - cx) <= 0.8 or abs(y - cy) <= 0.6:
                    c = (60, 230, 60)
                elif abs(d - rad * 0.55) < 0.6:
                    c = (235, 245, 255)
                px[x, y] = c
            elif d <= rad + 1.2:
                px[x, y] = (12, 30, 80)


def side_picture(width, mirrored):
    """A side strip: dark outer rim, light line, blue body, dark inner line; darker lower down."""
    cols = [(10, 26, 72), (124, 170, 234), (110, 156, 226)]
    cols += [(40, 86, 178)] * (width - 5)
    cols += [(28, 66, 150), (14, 38, 98)]
    if mirrored:
        cols.reverse()
    img = Image.new("RGB", (width, 800))
    px = img.load()
    for y in range(800):
        d = -40 * y / 800
        for x in range(width):
            px[x, y] = shade(cols[x], d)
    return img


BOTTOM = [(74, 84, 100), (50, 56, 68), (46, 52, 63), (42, 48, 58), (39, 44, 54), (36, 40, 50),
          (33, 37, 46), (30, 34, 42), (27, 30, 38), (24, 27, 34), (14, 16, 20), (0, 0, 0)]


def bottom_picture(width, sweep):
    img = Image.new("RGB", (width, 12))
    px = img.load()
    for x in range(width):
        d = 10 * math.sin(math.pi * x / 1024) if sweep else 0
        for y in range(12):
            px[x, y] = shade(BOTTOM[y], d)
    return img


def bottom_end(width, mirrored):
    img = bottom_picture(width, False)
    px = img.load()
    edge = width - 1 if mirrored else 0
    for y in range(12):
        px[edge, y] = (0, 0, 0)
    return img


def button(kind):
    """Round grey button on the KEY colour, hard-edged so no pixel mixes with KEY."""
    img = Image.new("RGB", (17, 19), KEY)
    px = img.load()
    cx, cy, rad = 8, 9, 8.4
    for x in range(17):
        for y in range(19):
            d = math.hypot(x - cx, y - cy)
            if d > rad:
                continue
            if d > rad - 1.3:
                px[x, y] = (82, 86, 94)
            else:
                # lit from the top left
                light = ((cx - x) + (cy - y)) / (2 * rad)
                g = clamp(196 + 50 * light)
                px[x, y] = (g, g, clamp(g + 6))
    dark = (34, 36, 42)
    if kind == "min":
        for x in range(4, 13):
            for y in (11, 12):
                px[x, y] = dark
    else:
        for i in range(7):
            for w in (0, 1):
                px[5 + i + w, 6 + i] = dark
                px[11 - i + w, 6 + i] = dark
    assert px[0, 18] == KEY
    return img


VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
         (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
         (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def icon():
    """32 x 32, 4 bits per pixel: a blue news sheet with white lines and a lime headline,
    on a transparent background."""
    size = 32
    idx = [[None] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            # rounded square from 2 to 29
            ix, iy = min(max(x, 6), 25), min(max(y, 6), 25)
            if math.hypot(x - ix, y - iy) <= 4.5 and 1 <= x <= 30 and 1 <= y <= 30:
                idx[y][x] = 12 if y < 10 else 4
    for y in range(size):
        for x in range(size):
            if idx[y][x] is None:
                continue
            if 3 <= y <= 7 and 6 <= x <= 25:
                idx[y][x] = 10            # headline
            elif y in (13, 17, 21, 25) and 6 <= x <= (25 if y != 25 else 18):
                idx[y][x] = 15            # text lines
    xor = bytearray()
    andm = bytearray()
    for y in reversed(range(size)):       # bottom-up rows
        row = [idx[y][x] if idx[y][x] is not None else 0 for x in range(size)]
        for x in range(0, size, 2):
            xor.append((row[x] << 4) | row[x + 1])
        bits = 0
        for x in range(size):
            bits = (bits << 1) | (1 if idx[y][x] is None else 0)
        andm += struct.pack(">I", bits)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in VGA16)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(andm),
                         0, 0, 16, 0)
    image = header + palette + bytes(xor) + bytes(andm)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    with open(os.path.join(HERE, "Tessavin.ico"), "wb") as f:
        f.write(directory + entry + image)


def main():
    right_start = 461 - 80   # the right corner continues the middle picture's sweep
    left = title_picture(81, 0, "left")
    emblem(left)
    save_jpeg(left, "GetFTopLeftImage.jpg")
    save_jpeg(title_picture(1024, 0, None), "GetFTopCenterImage.jpg")
    save_jpeg(title_picture(94, right_start, "right"), "GetFTopRightImage.jpg")
    save_jpeg(side_picture(10, False), "LeftImage.jpg")
    save_jpeg(side_picture(13, True), "RightImage.jpg")
    save_jpeg(bottom_end(10, False), "BottomLeftImage.jpg")
    save_jpeg(bottom_picture(1024, True), "BottomCenterImage.jpg")
    save_jpeg(bottom_end(13, True), "BottomRightImage.jpg")
    save_bmp(button("min"), "MinImage.bmp")
    save_bmp(button("close"), "CloseImage.bmp")
    icon()


if __name__ == "__main__":
    main()
