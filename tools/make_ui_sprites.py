#!/usr/bin/env python3
"""Generates the engine's UI sprites (buttons, panel, checkmark, particle and trail textures).

Only the standard library: shapes are signed-distance functions, antialiased over one pixel,
written as 8-bit RGBA PNG through zlib. Run from anywhere; writes into assets/UI, and the sprites that
only the widget gallery shows into tests/assets/UI.

    python3 tools/make_ui_sprites.py
"""

import math
import os

from pngkit import clamp8, write_png, write_sprites

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "assets", "UI")
TEST_OUT = os.path.join(ROOT, "tests", "assets", "UI")


def coverage(distance):
    """Alpha of a pixel whose centre is `distance` pixels outside a shape's edge."""
    return max(0.0, min(1.0, 0.5 - distance))


def rounded_rect_sdf(x, y, w, h, r):
    # Distance from the pixel centre to a w x h rectangle with corner radius r, origin at the top-left.
    px, py = x + 0.5 - w / 2.0, y + 0.5 - h / 2.0
    qx, qy = abs(px) - (w / 2.0 - r), abs(py) - (h / 2.0 - r)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def button(x, y):
    # White so that images tint it; a slight shade towards the bottom and a lighter rim give it depth.
    size, radius = 96, 30
    d = rounded_rect_sdf(x, y, size, size, radius)
    shade = 255 - 40 * (y / size) ** 2
    rim = 1.0 if d > -4 else 0.0
    v = shade * (1 - 0.15 * rim)
    return (v, v, v, 255 * coverage(d))


def panel(x, y):
    size, radius, line = 96, 24, 4
    d = rounded_rect_sdf(x, y, size, size, radius)
    a = 255 * coverage(d)
    # A grey frame inside the edge, white within.
    frame = coverage(-(d + line))  # 1 inside the inner edge
    v = 200 + 55 * frame
    return (v, v, v + 10 * (1 - frame), a)


def checkmark(x, y):
    size = 64
    px, py = x + 0.5, y + 0.5
    d = min(segment_distance(px, py, 12, 34, 26, 48), segment_distance(px, py, 26, 48, 53, 16)) - 5.5
    return (255, 255, 255, 255 * coverage(d))


def soft_circle(x, y):
    size = 64
    r = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
    a = max(0.0, 1.0 - r) ** 1.6
    return (255, 255, 255, 255 * a)


def circle(x, y):
    size = 128
    d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) - (size / 2 - 1)
    return (255, 255, 255, 255 * coverage(d))


def trail(x, y):
    # Soft across its height, even along its length: the renderer stretches it along the ribbon.
    height = 32
    t = abs(y + 0.5 - height / 2) / (height / 2)
    a = max(0.0, 1.0 - t * t)
    return (255, 255, 255, 255 * a)


def gem(x, y):
    # A coloured picture, drawn untinted, to show sprites keep their own colours.
    size = 128
    cx, cy = x + 0.5 - size / 2, y + 0.5 - size / 2
    d = abs(cx) + abs(cy) - 58
    angle = math.atan2(cy, cx)
    facet = 0.75 + 0.25 * math.cos(4 * angle)
    light = 1.0 - 0.4 * (cy + 64) / 128
    r = (90 + 150 * facet * light)
    g = (40 + 60 * light)
    b = (160 + 95 * facet)
    highlight = max(0.0, 1.0 - math.hypot(cx + 18, cy + 22) / 22)
    return (r + 120 * highlight, g + 160 * highlight, b + 60 * highlight, 255 * coverage(d))


SPRITES = {
    "btn_round.png": (96, 96, button),
    "panel.png": (96, 96, panel),
    "circle.png": (128, 128, circle),
}

GALLERY_SPRITES = {
    "checkmark.png": (64, 64, checkmark),
    "soft_circle.png": (64, 64, soft_circle),
    "trail.png": (16, 32, trail),
    "gem.png": (128, 128, gem),
}


def main():
    write_sprites(OUT, SPRITES)
    write_sprites(TEST_OUT, GALLERY_SPRITES)


if __name__ == "__main__":
    main()
