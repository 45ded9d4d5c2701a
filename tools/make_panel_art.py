#!/usr/bin/env python3
"""Generates the dialog art of the level-up, checkpoint and restart panels.

Only the standard library: shapes are signed-distance functions, antialiased over one pixel,
written as 8-bit RGBA PNG through zlib. Run from anywhere; writes into assets/Panel/Art.

    python3 tools/make_panel_art.py
"""

import math
import os

from pngkit import clamp8, write_png

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Panel", "Art")


def cov(distance):
    """Alpha of a pixel whose centre is `distance` pixels outside a shape's edge."""
    return max(0.0, min(1.0, 0.5 - distance))


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def over(top, bottom):
    """Porter-Duff `top` over `bottom`, both (r, g, b, a) with a in 0..1."""
    ta, ba = top[3], bottom[3]
    a = ta + ba * (1 - ta)
    if a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    rgb = tuple((top[i] * ta + bottom[i] * ba * (1 - ta)) / a for i in range(3))
    return rgb + (a,)


def out(c):
    return (c[0], c[1], c[2], c[3] * 255)


def rrect(x, y, cx, cy, w, h, r):
    """Distance from pixel (x, y) to a w x h rectangle centred at (cx, cy) with corner radius r."""
    px, py = x + 0.5 - cx, y + 0.5 - cy
    qx, qy = abs(px) - (w / 2.0 - r), abs(py) - (h / 2.0 - r)
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def seg(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


# --- The dialog frame: cream card with a warm rim and a soft drop shadow (9-sliced, border 56). ---
def frame(x, y):
    s = 160
    shadow = rrect(x, y, s / 2, s / 2 + 6, s - 16, s - 16, 48)
    c = (60, 30, 10, 0.35 * cov(shadow / 6.0))
    body = rrect(x, y, s / 2, s / 2, s - 16, s - 20, 48)
    rim = (226, 132, 62, cov(body))
    c = over(rim, c)
    inner = rrect(x, y, s / 2, s / 2 + 2, s - 40, s - 44, 36)
    fill = mix((255, 250, 236), (252, 236, 206), (y - 20) / (s - 40))
    c = over(fill + (cov(inner),), c)
    return out(c)


# --- An inset plate for numbers (9-sliced, border 28). ---
def plate(x, y):
    s = 80
    d = rrect(x, y, s / 2, s / 2, s - 4, s - 4, 26)
    top_shade = max(0.0, 1.0 - (y - 2) / 10.0)
    col = mix((246, 224, 186), (222, 190, 140), top_shade)
    return out(col + (cov(d),))


# --- A glossy pill button, white-based so images tint it (9-sliced, border 60). ---
def button(x, y):
    w, h = 160, 140
    lip = rrect(x, y, w / 2, h / 2 + 6, w - 8, h - 20, 56)
    c = (150, 150, 150, cov(lip))
    face = rrect(x, y, w / 2, h / 2 - 2, w - 8, h - 24, 56)
    shade = mix((255, 255, 255), (214, 214, 214), (y - 12) / (h - 40))
    c = over(shade + (cov(face),), c)
    gloss = rrect(x, y, w / 2, 34, w - 40, 30, 15)
    c = over((255, 255, 255, 0.45 * cov(gloss)), c)
    return out(c)


# --- The round close button: a coral disc with a white ring and cross. ---
def close(x, y):
    s = 112
    cx = cy = s / 2
    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
    c = (120, 40, 30, 0.4 * cov(math.hypot(x + 0.5 - cx, y + 0.5 - cy - 4) - 52))
    c = over((255, 255, 255, cov(d - 50)), c)
    disc = mix((246, 104, 84), (206, 58, 48), (y - 10) / (s - 20))
    c = over(disc + (cov(d - 42),), c)
    k = 17
    arm = min(seg(x + 0.5, y + 0.5, cx - k, cy - k, cx + k, cy + k), seg(x + 0.5, y + 0.5, cx - k, cy + k, cx + k, cy - k))
    c = over((255, 255, 255, cov(arm - 7)), c)
    return out(c)


# --- The title ribbon: a band with folded tails, white-based so images tint it. ---
def ribbon(x, y):
    w, h = 760, 180
    px, py = x + 0.5, y + 0.5
    c = (0, 0, 0, 0.0)
    # Tails: two darker notched pieces behind the band's ends.
    for side in (-1, 1):
        tx = w / 2 + side * (w / 2 - 70)
        inside = rrect(x, y, tx, h / 2 + 24, 140, 100, 8)
        notch = abs(px - (tx + side * 70)) - (50 - abs(py - (h / 2 + 24)) * 1.0)
        d = max(inside, -notch)
        c = over((150, 150, 150, cov(d)), c)
    band = rrect(x, y, w / 2, h / 2 - 4, w - 150, 116, 18)
    # A gentle arch: the band's top and bottom follow a curve.
    shade = mix((255, 255, 255), (206, 206, 206), (py - 30) / 116)
    c = over(shade + (cov(band),), c)
    shine = rrect(x, y, w / 2, h / 2 - 44, w - 200, 16, 8)
    c = over((255, 255, 255, 0.5 * cov(shine)), c)
    return out(c)


# --- Sun rays behind a badge or the stars. ---
def sunburst(x, y):
    s = 512
    px, py = x + 0.5 - s / 2, y + 0.5 - s / 2
    r = math.hypot(px, py) / (s / 2)
    if r >= 1.0:
        return (0, 0, 0, 0)
    ang = math.atan2(py, px)
    ray = 0.5 + 0.5 * math.cos(ang * 12)
    ray = ray ** 3
    fade = (1 - r) ** 1.4
    glow = max(0.0, 1 - r * 1.6) ** 2
    a = min(1.0, 0.55 * ray * fade + 0.8 * glow)
    col = mix((255, 214, 90), (255, 250, 210), glow)
    return out(col + (a,))


def star_sdf(px, py, r, inner):
    """Distance to a five-pointed star of outer radius r and inner radius inner*r, centred at 0."""
    ang = math.atan2(px, -py)
    sector = 2 * math.pi / 5
    a = (ang % sector) - sector / 2
    d = math.hypot(px, py)
    qx, qy = abs(math.sin(a)) * d, math.cos(a) * d
    # Edge from the tip (0, r) to the inner corner at half a sector.
    ix, iy = math.sin(sector / 2) * r * inner, math.cos(sector / 2) * r * inner
    ex, ey = ix - 0.0, iy - r
    t = max(0.0, min(1.0, ((qx) * ex + (qy - r) * ey) / (ex * ex + ey * ey)))
    dist = math.hypot(qx - t * ex, qy - r - t * ey)
    cross = ex * (qy - r) - ey * qx
    return -dist if cross < 0 else dist


def star(x, y):
    s = 160
    px, py = x + 0.5 - s / 2, y + 0.5 - s / 2 + 4
    d = star_sdf(px, py, 74, 0.48)
    c = (150, 70, 0, 0.35 * cov(star_sdf(px, py - 5, 74, 0.48) / 3.0))
    c = over((214, 120, 20, cov(d)), c)
    face = mix((255, 236, 120), (255, 176, 30), (py + 60) / 120)
    c = over(face + (cov(d + 7),), c)
    shine = star_sdf(px * 1.0 + 6, py + 8, 40, 0.48)
    c = over((255, 255, 230, 0.45 * cov(shine + 2)), c)
    return out(c)


# --- A gold medal for the level number. ---
def badge(x, y):
    s = 300
    cx = cy = s / 2
    px, py = x + 0.5 - cx, y + 0.5 - cy
    d = math.hypot(px, py)
    c = (120, 60, 0, 0.35 * cov(math.hypot(px, py - 6) - 140))
    # A scalloped outer ring.
    ang = math.atan2(py, px)
    scallop = 136 + 6 * math.cos(ang * 16)
    c = over((232, 150, 30, cov(d - scallop)), c)
    ring = mix((255, 226, 110), (236, 160, 30), (py + 120) / 240)
    c = over(ring + (cov(d - 118),), c)
    inner = mix((255, 172, 60), (236, 96, 40), (py + 100) / 200)
    c = over(inner + (cov(d - 100),), c)
    shine = math.hypot(px + 30, py + 45) - 45
    c = over((255, 255, 255, 0.22 * cov(shine / 3.0)), c)
    return out(c)


def heart_coverage(px, py, size):
    """Share of the pixel at (px, py) (centre 0, y down) inside a heart about `size` across, 4 x 4 samples."""
    inside = 0
    for sy in range(4):
        for sx in range(4):
            x = (px - 0.5 + (sx + 0.5) / 4) / (size / 2.6)
            y = -(py - 0.5 + (sy + 0.5) / 4) / (size / 2.6) + 0.15
            inside += 1 if (x * x + y * y - 1) ** 3 - x * x * y ** 3 <= 0 else 0
    return inside / 16.0


# --- A broken heart for a lost game. ---
def broken_heart(x, y):
    s = 220
    px, py = x + 0.5 - s / 2, y + 0.5 - s / 2
    c = (60, 20, 40, 0.3 * heart_coverage(px, py - 6, 196))
    c = over((170, 50, 70, heart_coverage(px, py, 196)), c)
    face = mix((255, 120, 130), (214, 60, 82), (py + 80) / 160)
    c = over(face + (heart_coverage(px, py + 4, 170),), c)
    # The crack: a zig-zag gap down the middle.
    zig = [(0, -62), (-14, -26), (12, 4), (-10, 36), (0, 84)]
    crack = min(seg(px, py, *zig[i], *zig[i + 1]) for i in range(len(zig) - 1))
    a = cov(crack - 5)
    if a > 0:
        c = (c[0], c[1], c[2], c[3] * (1 - a))
    shine = math.hypot(px + 44, py + 30) - 16
    c = over((255, 255, 255, 0.5 * cov(shine / 2.0)), c)
    return out(c)


# --- A circular arrow for the restart dialog. ---
def restart_icon(x, y):
    s = 220
    px, py = x + 0.5 - s / 2, y + 0.5 - s / 2
    d = math.hypot(px, py)
    c = (30, 60, 90, 0.3 * cov(math.hypot(px, py - 6) - 100))
    disc = mix((120, 200, 255), (50, 130, 230), (py + 100) / 200)
    c = over(disc + (cov(d - 100),), c)
    ang = math.atan2(py, px)
    arc = abs(d - 56) - 13
    gap = ang > -1.95 and ang < -0.9
    if gap:
        arc = max(arc, 2.0)
    c = over((255, 255, 255, cov(arc)), c)
    # The arrow head at the gap's end, pointing along the arc.
    hx, hy = 56 * math.cos(-0.9), 56 * math.sin(-0.9)
    tip = (hx + 30 * math.cos(-0.9 + 1.57), hy + 30 * math.sin(-0.9 + 1.57))
    base1 = (hx - 30 * math.cos(-0.9), hy - 30 * math.sin(-0.9))
    base2 = (hx + 30 * math.cos(-0.9), hy + 30 * math.sin(-0.9))
    tip = (hx - 28 * math.cos(-0.9 - 1.57), hy - 28 * math.sin(-0.9 - 1.57))

    def side(ax, ay, bx, by):
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax)

    s1, s2, s3 = side(*base1, *base2), side(*base2, *tip), side(*tip, *base1)
    if (s1 <= 0 and s2 <= 0 and s3 <= 0) or (s1 >= 0 and s2 >= 0 and s3 >= 0):
        c = over((255, 255, 255, 1.0), c)
    return out(c)


def main():
    os.makedirs(OUT, exist_ok=True)
    art = [
        ("frame.png", 160, 160, frame),
        ("plate.png", 80, 80, plate),
        ("button.png", 160, 140, button),
        ("close.png", 112, 112, close),
        ("ribbon.png", 760, 180, ribbon),
        ("sunburst.png", 512, 512, sunburst),
        ("star.png", 160, 160, star),
        ("badge.png", 300, 300, badge),
        ("broken_heart.png", 220, 220, broken_heart),
        ("restart.png", 220, 220, restart_icon),
    ]
    for name, w, h, fn in art:
        write_png(os.path.join(OUT, name), w, h, fn)
        print("wrote", os.path.normpath(os.path.join(OUT, name)))


if __name__ == "__main__":
    main()
