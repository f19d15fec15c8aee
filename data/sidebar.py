#!/usr/bin/env python3
"""Writes sidebar.bmp, the picture on the left of the start-up dialog.

A dark-blue strip with a faint graticule and three traces running down it the way a
chart recorder writes: a speed profile (accelerate, run, decelerate), a motor current
and a slower sine. Python 3, standard library only; the output is an 8-bit paletted
BMP with RLE8 compression, so that it stays small. Run it again after changing it and
commit its output: the build only copies the file.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "sidebar.bmp")

WIDTH, HEIGHT = 160, 320
TOP = (13, 27, 56)
BOTTOM = (46, 92, 156)
GRID = (150, 190, 255)
GREEN = (143, 224, 138)
AMBER = (242, 193, 78)
CYAN = (111, 211, 242)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def background():
    rows = []
    for y in range(HEIGHT):
        base = mix(TOP, BOTTOM, (y / (HEIGHT - 1)) ** 1.2)
        row = []
        for x in range(WIDTH):
            weight = 0.0
            # Four divisions across, eight down; the centre lines a little stronger.
            if (x - 20) % 40 == 0:
                weight = 0.16 if x == 100 else 0.09
            if (y - 20) % 40 == 0:
                weight = max(weight, 0.16 if y == 180 else 0.09)
            row.append(mix(base, GRID, weight))
        rows.append(row)
    return rows


def speed(t):
    # A trapezoid: ramp up, hold, ramp down, rest; x runs from 108 (stopped) to 148.
    phase = t % 1.0
    if phase < 0.25:
        level = phase / 0.25
    elif phase < 0.55:
        level = 1.0
    elif phase < 0.8:
        level = 1.0 - (phase - 0.55) / 0.25
    else:
        level = 0.0
    return 108 + 40 * level


def current(t):
    # A fast sine whose amplitude follows the speed profile's effort.
    envelope = 0.35 + 0.65 * abs(math.sin(math.pi * t))
    return 42 + 22 * envelope * math.sin(2 * math.pi * 7.5 * t)


def slow(t):
    return 80 + 30 * math.sin(2 * math.pi * (1.6 * t + 0.1))


def stroke(rows, curve, colour, radius, strength):
    """Paints x = curve(t) for y = t * HEIGHT with a round brush, anti-aliased."""
    cover = {}
    samples = 24000
    for i in range(samples + 1):
        t = i / samples
        cx, cy = curve(t), t * (HEIGHT - 1)
        for y in range(int(cy - radius - 1), int(cy + radius + 2)):
            if not 0 <= y < HEIGHT:
                continue
            for x in range(int(cx - radius - 1), int(cx + radius + 2)):
                if not 0 <= x < WIDTH:
                    continue
                d = math.hypot(x - cx, y - cy)
                c = min(1.0, max(0.0, radius + 0.5 - d))
                if c > cover.get((x, y), 0.0):
                    cover[(x, y)] = c
    for (x, y), c in cover.items():
        rows[y][x] = mix(rows[y][x], colour, c * strength)


def median_cut(colours, count):
    """colours: {rgb: weight}. Returns up to `count` palette entries."""
    boxes = [list(colours.items())]
    while len(boxes) < count:
        # Split the box with the widest weighted channel range.
        best, best_score, best_channel = None, -1, 0
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for ch in range(3):
                values = [c[ch] for c, _ in box]
                score = (max(values) - min(values)) * sum(w for _, w in box) ** 0.5
                if score > best_score:
                    best, best_score, best_channel = i, score, ch
        if best is None:
            break
        box = sorted(boxes.pop(best), key=lambda e: e[0][best_channel])
        total = sum(w for _, w in box)
        acc, cut = 0, 1
        for j, (_, w) in enumerate(box[:-1]):
            acc += w
            if acc >= total / 2:
                cut = j + 1
                break
        boxes += [box[:cut], box[cut:]]
    palette = []
    for box in boxes:
        total = sum(w for _, w in box)
        palette.append(tuple(round(sum(c[ch] * w for c, w in box) / total) for ch in range(3)))
    return palette


def rle8(indices):
    """One row in RLE8: runs of two or more as (count, index), the rest as literals."""
    out = bytearray()
    literal = []

    def flush():
        while literal:
            chunk = literal[:255]
            del literal[:255]
            if len(chunk) < 3:
                for v in chunk:
                    out.extend((1, v))
            else:
                out.extend((0, len(chunk)))
                out.extend(chunk)
                if len(chunk) % 2:
                    out.append(0)

    x = 0
    while x < len(indices):
        run = 1
        while x + run < len(indices) and run < 255 and indices[x + run] == indices[x]:
            run += 1
        if run >= 2:
            flush()
            out.extend((run, indices[x]))
        else:
            literal.append(indices[x])
        x += run
    flush()
    out.extend((0, 0))
    return out


def main():
    rows = background()
    stroke(rows, slow, GREEN, 3.5, 0.18)
    stroke(rows, slow, GREEN, 1.0, 1.0)
    stroke(rows, current, CYAN, 3.0, 0.15)
    stroke(rows, current, CYAN, 0.8, 0.95)
    stroke(rows, speed, AMBER, 3.5, 0.18)
    stroke(rows, speed, AMBER, 1.0, 1.0)

    pixels = [[tuple(round(v) for v in p) for p in row] for row in rows]
    weights = {}
    for row in pixels:
        for p in row:
            weights[p] = weights.get(p, 0) + 1
    palette = median_cut(weights, 256)
    nearest = {}
    for c in weights:
        nearest[c] = min(range(len(palette)), key=lambda i: sum((a - b) ** 2 for a, b in zip(c, palette[i])))

    data = bytearray()
    for row in reversed(pixels):  # bottom-up
        data += rle8([nearest[p] for p in row])
    data += bytes((0, 1))

    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + 40 + len(colours)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 1, len(data), 2835, 2835, len(palette), 0)
    with open(OUT, "wb") as f:
        f.write(header + info + colours + data)


if __name__ == "__main__":
    main()
