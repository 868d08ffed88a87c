#!/usr/bin/env python3
"""Draws the page-background paper tiles and the parts toolbar strip (run by hand; the PNGs
are kept beside this script and compiled into the program).
    python3 MakePaperTiles.py OUTPUT_FOLDER
Each paper is a base colour with seamless grain: sums of waves whose periods divide the tile,
so the tile repeats without a seam."""
import math, random, struct, sys, zlib

def write_png(path, width, height, rows, alpha):
    kind = 6 if alpha else 2
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xffffffff)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, kind, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)

# name, size, base colour, grain strength, number of waves, fibre streaks
PAPERS = [
    ("Paper_Grey_Stone", (96, 96), (196, 196, 190), 14, 10, 0),
    ("Paper_Off_White", (150, 150), (246, 243, 234), 5, 6, 0),
    ("Paper_White_Rough", (303, 183), (250, 250, 247), 7, 12, 0),
    ("Paper_White_Grainy", (144, 144), (248, 248, 244), 9, 16, 0),
    ("Paper_White_Rippled", (96, 96), (247, 247, 243), 6, 3, 0),
    ("Paper_White_Cotton", (96, 96), (250, 249, 245), 5, 8, 6),
    ("Paper_Buff", (128, 128), (236, 222, 190), 7, 8, 0),
    ("Paper_Buff_Recycled", (128, 128), (228, 214, 182), 10, 12, 10),
    ("Paper_Cream", (426, 403), (250, 244, 222), 5, 8, 0),
    ("Paper_White_Cream", (150, 150), (252, 249, 236), 4, 6, 0),
    ("Paper_Moca_Cream", (141, 141), (235, 220, 196), 7, 8, 0),
    ("Paper_Old_Rice", (448, 392), (240, 232, 210), 8, 10, 14),
    ("Paper_White_Rice", (427, 397), (249, 247, 240), 6, 10, 14),
    ("Paper_Silk", (96, 96), (244, 241, 236), 6, 4, 0),
    ("Paper_Old_Small", (240, 200), (232, 214, 170), 12, 10, 4),
]

def paper(name, size, base, strength, waves, streaks, seed):
    w, h = size
    rnd = random.Random(seed)
    field = [[0.0] * w for _ in range(h)]
    for _ in range(waves):
        kx, ky = rnd.randint(0, 6), rnd.randint(0, 6)
        if kx == 0 and ky == 0:
            kx = 1
        phase, amp = rnd.random() * 2 * math.pi, rnd.random()
        for y in range(h):
            row = field[y]
            for x in range(w):
                row[x] += amp * math.sin(2 * math.pi * (kx * x / w + ky * y / h) + phase)
    for _ in range(streaks):
        # a fibre: a short line wrapped around the tile's edges
        x0, y0 = rnd.random() * w, rnd.random() * h
        angle, length = rnd.random() * math.pi, rnd.randint(8, 30)
        for t in range(length):
            x = int(x0 + t * math.cos(angle)) % w
            y = int(y0 + t * math.sin(angle)) % h
            field[y][x] -= 2.5
    peak = max(1e-6, max(abs(v) for row in field for v in row))
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            d = round(field[y][x] / peak * strength)
            row += [max(0, min(255, c + d)) for c in base]
        rows.append(row)
    return rows

def toolbar():
    # 10 icons of 24 x 24, white on transparent: 0 new, 2 save, 4 add, 6 print, 7 delete, 8 up, 9 down
    w, h = 240, 24
    px = [[[0, 0, 0, 0] for _ in range(w)] for _ in range(h)]
    def dot(x, y):
        if 0 <= x < w and 0 <= y < h:
            px[y][x] = [255, 255, 255, 255]
    def rect(i, x0, y0, x1, y1, fill=False):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if fill or y in (y0, y1) or x in (x0, x1):
                    dot(24 * i + x, y)
    def plus(i, cx, cy, r):
        for d in range(-r, r + 1):
            for t in (-1, 0):
                dot(24 * i + cx + d, cy + t)
                dot(24 * i + cx + t, cy + d)
    def arrow(i, up):
        for k in range(8):
            y = 5 + k if up else 18 - k
            for x in range(12 - k, 12 + k):
                dot(24 * i + x, y)
        rect(i, 9, 13 if up else 4, 14, 19 if up else 10, True)
    rect(0, 5, 3, 16, 20); plus(0, 16, 16, 4)
    rect(2, 4, 4, 19, 19); rect(2, 7, 4, 16, 9, True); rect(2, 7, 13, 16, 19)
    rect(4, 3, 6, 14, 17); plus(4, 16, 12, 5)
    rect(6, 7, 3, 16, 8); rect(6, 3, 9, 20, 16, True); rect(6, 7, 14, 16, 20)
    for d in range(-6, 7):
        for t in (-1, 0, 1):
            dot(24 * 7 + 12 + d + t, 12 + d)
            dot(24 * 7 + 12 + d + t, 12 - d)
    arrow(8, True); arrow(9, False)
    return [sum(r, []) for r in px]

if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    for i, (name, size, base, strength, waves, streaks) in enumerate(PAPERS):
        write_png(f"{out}/{name}.png", size[0], size[1], paper(name, size, base, strength, waves, streaks, 1000 + i), False)
    write_png(f"{out}/StdToolbar.png", 240, 24, toolbar(), True)
