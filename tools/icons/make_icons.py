#!/usr/bin/env python3
"""Writes the UI icons drawn from code into content/ui/ (PNG, RGBA, no outside libraries):

    python3 tools/icons/make_icons.py content/ui

coin.png: a gold coin with a rim, an inner ring and a five-pointed star, shaded from the top
left. The touch HUD's pieces: touch_button.png and touch_button_accent.png (a dark translucent
disc in a white or orange ring, tinted by the HUD), stick_base.png and stick_knob.png (the
movement stick), scope.png (the sniper's view: a clear lens with a reticle inside a black
surround; the lens keeps a trace of alpha so the whole square counts as the scope's mask).
Shapes are sampled 4 x 4 per pixel (2 x 2 for the scope), so edges are smooth; a rerun writes
identical files.
"""
import math
import os
import struct
import sys
import zlib

SIZE = 128
SAMPLES = 4


def png(path, size, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + bytes(pixels[y * size * 4:(y + 1) * size * 4]) for y in range(size))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def star(x, y, r_out, r_in):
    """True when (x, y), relative to the centre, lies inside a five-pointed star pointing up."""
    angle = math.atan2(x, y)  # 0 at the top, clockwise
    r = math.hypot(x, y)
    sector = (2 * math.pi) / 10
    a = (angle % (2 * sector)) - sector  # -sector..sector, 0 on a point
    # The edge between a point (r_out) and a notch (r_in), as a straight line in polar steps.
    p0 = (r_out, 0.0)
    p1 = (r_in * math.cos(sector), r_in * math.sin(sector))
    px, py = r * math.cos(abs(a)), r * math.sin(abs(a))
    # Inside when on the centre's side of the line p0-p1.
    cross = (p1[0] - p0[0]) * (py - p0[1]) - (p1[1] - p0[1]) * (px - p0[0])
    return cross <= 0


def coin_colour(x, y):
    """Colour (r, g, b, a) at a point in -1..1 coordinates, or None outside the coin."""
    r = math.hypot(x, y)
    if r > 0.96:
        return None
    light = 0.5 - 0.35 * (x + y) / 1.41  # brighter towards the top left (y is down)
    if r > 0.84:  # rim
        base = (0.78, 0.50, 0.08)
        shade = 0.85 + 0.3 * light
    elif r > 0.76:  # groove between rim and face
        base = (0.64, 0.40, 0.06)
        shade = 1.0
    else:  # face
        base = (1.0, 0.78, 0.20)
        shade = 0.82 + 0.4 * light
        if star(x, -y, 0.52, 0.22):
            base = (1.0, 0.90, 0.45)
            shade = 0.95 + 0.15 * light
    return tuple(min(1.0, c * shade) for c in base) + (1.0,)


def touch_button(ring):
    def shape(x, y):
        r = math.hypot(x, y)
        if r > 0.96:
            return None
        if r > 0.84:
            return ring + (1.0,)
        return (0.07, 0.09, 0.13, 0.55)
    return shape


def stick_base(x, y):
    r = math.hypot(x, y)
    if r > 0.97:
        return None
    if r > 0.9:
        return (1.0, 1.0, 1.0, 0.9)
    if 0.46 < r < 0.49:
        return (1.0, 1.0, 1.0, 0.3)
    return (0.07, 0.09, 0.13, 0.35)


def stick_knob(x, y):
    r = math.hypot(x, y)
    if r > 0.95:
        return None
    if r > 0.82:
        return (0.75, 0.78, 0.84, 1.0)
    light = 0.9 + 0.1 * (-(x + y) / 1.41)
    return (light, light, min(1.0, light + 0.04), 1.0)


def scope(x, y):
    r = math.hypot(x, y)
    if r > 0.9:
        return (0.0, 0.0, 0.0, 1.0)
    if r > 0.87:
        return (0.05, 0.05, 0.05, 1.0)
    ax, ay = abs(x), abs(y)
    # Thin cross hairs with an open centre, heavy posts towards the rim, and dots along them.
    if (ay < 0.004 and 0.03 < ax) or (ax < 0.004 and 0.03 < ay):
        return (0.0, 0.0, 0.0, 0.95)
    if (ay < 0.014 and ax > 0.55) or (ax < 0.014 and ay > 0.55):
        return (0.0, 0.0, 0.0, 1.0)
    for d in (0.1, 0.2, 0.3, 0.4):
        if math.hypot(ax - d, ay) < 0.009 or math.hypot(ax, ay - d) < 0.009:
            return (0.0, 0.0, 0.0, 0.95)
    if r < 0.006:
        return (0.9, 0.1, 0.05, 1.0)
    # A darker edge of the lens, and a trace of alpha everywhere inside (the scope's mask).
    edge = max(0.0, (r - 0.7) / 0.17)
    return (0.0, 0.0, 0.0, 0.02 + 0.5 * edge * edge)


def render(shape, size, samples=SAMPLES):
    pixels = bytearray(size * size * 4)
    for py in range(size):
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x = ((px + (sx + 0.5) / samples) / size) * 2 - 1
                    y = ((py + (sy + 0.5) / samples) / size) * 2 - 1
                    c = shape(x, y)
                    if c:
                        for i in range(3):
                            acc[i] += c[i] * c[3]
                        acc[3] += c[3]
            n = samples * samples
            alpha = acc[3] / n
            o = (py * size + px) * 4
            if alpha > 0:
                for i in range(3):
                    pixels[o + i] = round(255 * acc[i] / acc[3])
            pixels[o + 3] = round(255 * alpha)
    return pixels


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "content/ui"
    os.makedirs(out, exist_ok=True)
    png(os.path.join(out, "coin.png"), SIZE, render(coin_colour, SIZE))
    png(os.path.join(out, "touch_button.png"), SIZE,
        render(touch_button((1.0, 1.0, 1.0)), SIZE))
    png(os.path.join(out, "touch_button_accent.png"), SIZE,
        render(touch_button((1.0, 0.55, 0.15)), SIZE))
    png(os.path.join(out, "stick_base.png"), 256, render(stick_base, 256))
    png(os.path.join(out, "stick_knob.png"), SIZE, render(stick_knob, SIZE))
    png(os.path.join(out, "scope.png"), 512, render(scope, 512, 2))


if __name__ == "__main__":
    main()
