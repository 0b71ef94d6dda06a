#!/usr/bin/env python3
"""Draws the navigator control's own small bitmaps (24-bit BMP, magenta where the background
shows through). Run from this folder to write bitmaps/<id>.bmp again."""
import struct

M = (255, 0, 255)
K = (0, 0, 0)
Y = (240, 200, 60)
D = (170, 120, 20)
B = (40, 90, 200)
W = (255, 255, 255)
G = (90, 90, 90)


def bmp(path, rows):
    h = len(rows)
    w = len(rows[0])
    pad = (4 - (w * 3) % 4) % 4
    data = b""
    for row in reversed(rows):
        for (r, g, b) in row:
            data += bytes((b, g, r))
        data += b"\0" * pad
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def canvas(w, h):
    return [[M] * w for _ in range(h)]


def rect(c, x0, y0, x1, y1, colour, fill=None):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1) or y in (y0, y1)
            if edge:
                c[y][x] = colour
            elif fill:
                c[y][x] = fill


def folder(open_):
    c = canvas(16, 16)
    rect(c, 1, 3, 6, 5, D, Y)
    rect(c, 1, 5, 14, 13, D, Y)
    if open_:
        for x in range(3, 16):
            c[8][x] = D
        rect(c, 3, 8, 15, 13, D, W)
    return c


def atom():
    c = canvas(16, 16)
    rect(c, 3, 1, 12, 14, G, W)
    for y in (4, 7, 10):
        for x in range(5, 11):
            c[y][x] = B
    return c


def top_folder():
    c = folder(False)
    rect(c, 9, 8, 12, 11, B, B)
    return c


def toolbar():
    c = canvas(16, 16)
    rect(c, 0, 2, 15, 13, K, B)
    for x in range(2, 14, 4):
        rect(c, x, 5, x + 2, 10, W, W)
    return c


def state(kind):
    c = canvas(12, 16)
    if kind == "none":
        return c
    rect(c, 2, 4, 10, 12, G, W)
    for x in range(4, 9):
        c[8][x] = K
    if kind == "plus":
        for y in range(6, 11):
            c[y][6] = K
    return c


bmp("bitmaps/216.bmp", top_folder())
bmp("bitmaps/220.bmp", toolbar())
bmp("bitmaps/221.bmp", atom())
bmp("bitmaps/228.bmp", state("none"))
bmp("bitmaps/229.bmp", state("minus"))
bmp("bitmaps/230.bmp", state("plus"))
bmp("bitmaps/233.bmp", folder(False))
bmp("bitmaps/234.bmp", folder(True))
