#!/usr/bin/env python3
"""Generates the loading scene's art: the background and the logo emblem (three glossy number
spheres about to merge, on a ribbon of light).

Only the standard library; shares the PNG writer of make_ui_sprites. Writes into assets/Scene/Load.

    python3 tools/make_load_art.py
"""

import math
import os
import random

from make_ui_sprites import coverage
from pngkit import clamp8, write_png

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Scene", "Load")


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c0, c1, t):
    return tuple(lerp(a, b, t) for a, b in zip(c0, c1))


def background():
    """540 x 960 (drawn at twice the size): a dusk gradient with soft bokeh spheres."""
    w, h = 540, 960
    top, mid, bottom = (38, 30, 92), (86, 54, 150), (255, 150, 120)
    rng = random.Random(7)
    bubbles = []
    for _ in range(26):
        r = rng.uniform(14, 70)
        bubbles.append((rng.uniform(0, w), rng.uniform(0, h), r, rng.uniform(0.05, 0.16)))
    stars = [(rng.uniform(0, w), rng.uniform(0, h * 0.55), rng.uniform(0.6, 1.6)) for _ in range(90)]

    def pixel(x, y):
        t = y / (h - 1)
        c = mix(top, mid, t / 0.6) if t < 0.6 else mix(mid, bottom, (t - 0.6) / 0.4)
        r, g, b = c
        for sx, sy, sr in stars:
            d = math.hypot(x + 0.5 - sx, y + 0.5 - sy)
            if d < sr + 1:
                a = coverage(d - sr) * 0.8
                r, g, b = lerp(r, 255, a), lerp(g, 250, a), lerp(b, 230, a)
        for bx, by, br, ba in bubbles:
            d = math.hypot(x + 0.5 - bx, y + 0.5 - by)
            if d < br + 1:
                edge = coverage(d - br)
                rim = max(0.0, 1.0 - abs(d - br + 3) / 3.0)
                a = ba * edge * (0.55 + 0.45 * d / br) + rim * ba * 0.8
                r, g, b = lerp(r, 255, a), lerp(g, 240, a), lerp(b, 255, a)
        # A soft light rising from the bottom, where the board waits.
        glow = max(0.0, 1.0 - math.hypot((x - w / 2) / (w * 0.8), (y - h) / (h * 0.35)))
        r, g, b = lerp(r, 255, glow * 0.35), lerp(g, 214, glow * 0.35), lerp(b, 160, glow * 0.35)
        return r, g, b, 255

    write_png(os.path.join(OUT, "bg.png"), w, h, pixel)


def sphere_shade(x, y, cx, cy, radius, base):
    """A glossy ball: a rim-darkened body, a soft top-left highlight; None outside."""
    dx, dy = x + 0.5 - cx, y + 0.5 - cy
    d = math.hypot(dx, dy)
    a = coverage(d - radius)
    if a <= 0:
        return None
    nz = math.sqrt(max(0.0, 1.0 - (d / radius) ** 2))
    lx, ly, lz = -0.45, -0.6, 0.66
    diffuse = max(0.0, (dx / radius) * lx + (dy / radius) * ly + nz * lz)
    shade = 0.45 + 0.65 * diffuse
    r, g, b = (min(255, c * shade) for c in base)
    hx, hy = cx - radius * 0.38, cy - radius * 0.42
    hd = math.hypot(x + 0.5 - hx, y + 0.5 - hy) / (radius * 0.36)
    spec = max(0.0, 1.0 - hd) ** 1.6
    r, g, b = lerp(r, 255, spec * 0.9), lerp(g, 255, spec * 0.9), lerp(b, 255, spec * 0.9)
    rim = max(0.0, 1.0 - abs(d - radius + 2.5) / 2.5) * 0.35
    r, g, b = lerp(r, 255, rim), lerp(g, 255, rim), lerp(b, 255, rim)
    return r, g, b, a


def logo():
    """600 x 420: three spheres (small, middle, big) over a glowing arc."""
    w, h = 600, 420
    balls = [  # drawn back to front
        (150, 250, 78, (64, 196, 255)),
        (450, 250, 78, (120, 230, 120)),
        (300, 205, 120, (255, 148, 64)),
    ]
    sparkles = [(92, 118, 26), (522, 104, 20), (300, 48, 22), (478, 352, 14), (120, 360, 12)]

    def over(dst, src):
        sr, sg, sb, sa = src
        dr, dg, db, da = dst
        oa = sa + da * (1 - sa)
        if oa <= 0:
            return (0, 0, 0, 0)
        return ((sr * sa + dr * da * (1 - sa)) / oa, (sg * sa + dg * da * (1 - sa)) / oa,
                (sb * sa + db * da * (1 - sa)) / oa, oa)

    def pixel(x, y):
        c = (255, 220, 150, 0.0)
        # The arc: a ring segment of warm light behind the spheres.
        d = math.hypot(x + 0.5 - 300, y + 0.5 - 330)
        ring = max(0.0, 1.0 - abs(d - 230) / 16.0)
        if y < 330:
            c = over(c, (255, 236, 170, ring * 0.55))
        # A shadow under the pile.
        sd = math.hypot((x + 0.5 - 300) / 230, (y + 0.5 - 362) / 26)
        if sd < 1:
            c = over(c, (40, 20, 70, (1 - sd) * 0.45))
        for cx, cy, radius, base in balls:
            s = sphere_shade(x, y, cx, cy, radius, base)
            if s is not None:
                c = over(c, (s[0], s[1], s[2], s[3]))
        for sx, sy, size in sparkles:
            ax, ay = abs(x + 0.5 - sx), abs(y + 0.5 - sy)
            # A four-pointed glint: two thin tapering rays and a soft core.
            ray = max(max(0.0, 1.0 - ax / size) * max(0.0, 1.0 - ay / (1.8 * (1.0 - ax / size) + 0.3)),
                      max(0.0, 1.0 - ay / size) * max(0.0, 1.0 - ax / (1.8 * (1.0 - ay / size) + 0.3)))
            core = max(0.0, 1.0 - math.hypot(ax, ay) / (size * 0.35))
            star = min(1.0, ray + core * 0.8)
            if star > 0:
                c = over(c, (255, 255, 240, star))
        return c[0], c[1], c[2], c[3] * 255

    write_png(os.path.join(OUT, "logo.png"), w, h, pixel)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    background()
    logo()
