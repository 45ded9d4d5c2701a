#!/usr/bin/env python3
"""Generates the art of the phone-fragment wheel and the lucky red packet.

Standard library only, in the manner of make_panel_art.py (whose shape helpers it uses). Run from
anywhere; writes into assets/Panel/Art.

    python3 tools/make_wheel_art.py
"""

import math
import os

from make_panel_art import OUT, cov, mix, out, over, rrect, seg, star_sdf
from pngkit import write_sprites

GOLD_HI = (255, 236, 150)
GOLD = (246, 190, 60)
GOLD_LO = (206, 126, 28)
RED_HI = (250, 86, 70)
RED = (222, 40, 44)
RED_LO = (160, 18, 30)


def shadow(c, d, soft=6.0, alpha=0.35):
    return over((60, 10, 10, alpha * cov(d / soft)), c)


# --- The wheel's board: a red plate with a gold rim and a ring of light bulbs. ---
def board(x, y):
    s = 720
    c = shadow((0, 0, 0, 0.0), rrect(x, y, s / 2, s / 2 + 8, s - 12, s - 12, 70))
    rim = mix(GOLD_HI, GOLD_LO, (y - 6) / (s - 12))
    c = over(rim + (cov(rrect(x, y, s / 2, s / 2, s - 12, s - 12, 70)),), c)
    plate = mix(RED_HI, RED_LO, (y - 40) / (s - 80))
    c = over(plate + (cov(rrect(x, y, s / 2, s / 2, s - 60, s - 60, 48)),), c)
    inner = mix((190, 26, 40), (130, 10, 26), (y - 70) / (s - 140))
    c = over(inner + (cov(rrect(x, y, s / 2, s / 2, s - 96, s - 96, 36)),), c)
    # Bulbs along the rim, alternating warm white and gold.
    px, py = x + 0.5, y + 0.5
    half = s / 2 - 21
    step = (2 * half) / 12
    for i in range(13):
        t = -half + i * step
        for bx, by in ((s / 2 + t, 21), (s / 2 + t, s - 21), (21, s / 2 + t), (s - 21, s / 2 + t)):
            d = math.hypot(px - bx, py - by)
            if d < 16:
                lit = (i % 2) == 0
                glow = (255, 255, 220) if lit else (255, 200, 80)
                c = over((255, 250, 200, 0.5 * cov(d - 14)), c)
                c = over(mix(glow, (255, 255, 255), max(0.0, 1 - d / 6)) + (cov(d - 9),), c)
    return out(c)


# --- A prize cell: a cream tile with a gold edge. ---
def cell(x, y):
    s = 200
    c = shadow((0, 0, 0, 0.0), rrect(x, y, s / 2, s / 2 + 5, s - 12, s - 12, 30), 4.0, 0.45)
    c = over(mix(GOLD_HI, GOLD_LO, (y - 6) / (s - 12)) + (cov(rrect(x, y, s / 2, s / 2, s - 12, s - 14, 30)),), c)
    face = mix((255, 252, 240), (255, 232, 196), (y - 14) / (s - 28))
    c = over(face + (cov(rrect(x, y, s / 2, s / 2, s - 26, s - 28, 22)),), c)
    return out(c)


# --- The highlight over a cell: a bright gold frame with a glow. ---
def cell_on(x, y):
    s = 224
    d = rrect(x, y, s / 2, s / 2, s - 28, s - 28, 34)
    ring = abs(d) - 7
    c = (255, 230, 90, 0.55 * cov((abs(d) - 12) / 5.0))
    c = over(mix((255, 255, 210), (255, 196, 40), (y - 10) / (s - 20)) + (cov(ring),), c)
    c = over((255, 246, 160, 0.28 * cov(d)), c)
    return out(c)


# --- The play button in the middle of the wheel: a glossy golden-orange disc. ---
def play(x, y):
    s = 220
    px, py = x + 0.5 - s / 2, y + 0.5 - s / 2
    d = math.hypot(px, py)
    c = shadow((0, 0, 0, 0.0), math.hypot(px, py - 6) - 100, 5.0, 0.5)
    c = over(mix(GOLD_HI, GOLD_LO, (py + 100) / 200) + (cov(d - 100),), c)
    c = over(mix((255, 150, 60), (230, 70, 30), (py + 86) / 172) + (cov(d - 86),), c)
    gloss = rrect(x, y, s / 2, s / 2 - 44, 130, 56, 28)
    c = over((255, 255, 255, 0.35 * cov(gloss)), c)
    return out(c)


def pill(x, y, w, h, top, bottom):
    c = shadow((0, 0, 0, 0.0), rrect(x, y, w / 2, h / 2 + 4, w - 8, h - 12, (h - 12) / 2), 3.0, 0.35)
    c = over(mix(top, bottom, (y - 4) / (h - 12)) + (cov(rrect(x, y, w / 2, h / 2, w - 8, h - 12, (h - 12) / 2)),), c)
    gloss = rrect(x, y, w / 2, h / 2 - (h - 12) / 4, w - 40, (h - 12) / 3, (h - 12) / 6)
    return out(over((255, 255, 255, 0.3 * cov(gloss)), c))


# --- The task buttons: claimable (warm orange) and done or not yet (grey). ---
def ic_zp_lq(x, y):
    return pill(x, y, 220, 96, (255, 176, 60), (240, 96, 30))


def ic_zp_wwc(x, y):
    return pill(x, y, 220, 96, (214, 214, 214), (160, 160, 160))


def envelope(x, y, w, h, flap_open):
    """A red envelope w x h; closed: a domed flap with a gold seal; open: the flap folded back."""
    px, py = x + 0.5, y + 0.5
    c = shadow((0, 0, 0, 0.0), rrect(x, y, w / 2, h / 2 + 10, w - 20, h - 24, 40), 8.0, 0.4)
    body = rrect(x, y, w / 2, h / 2, w - 20, h - 24, 40)
    c = over(mix(RED_HI, RED_LO, (py - 12) / (h - 24)) + (cov(body),), c)
    if not flap_open:
        # The flap: the top of the body above an arc.
        arc = math.hypot(px - w / 2, py - (-h * 0.62)) - h * 0.98
        flap = max(body, arc)
        c = over(mix((255, 110, 90), (230, 60, 56), py / (h * 0.4)) + (cov(flap),), c)
        c = over((140, 10, 20, 0.35 * cov(abs(arc) - 2)), c) if body < 0 else c
        # The round gold seal on the flap's edge.
        sx, sy = w / 2, h * 0.36
        ds = math.hypot(px - sx, py - sy)
        c = shadow(c, math.hypot(px - sx, py - sy - 6) - 92, 5.0, 0.4)
        c = over(mix(GOLD_HI, GOLD_LO, (py - sy + 92) / 184) + (cov(ds - 92),), c)
        c = over(mix((255, 214, 90), (236, 150, 30), (py - sy + 76) / 152) + (cov(ds - 76),), c)
        c = over((255, 255, 255, 0.3 * cov(math.hypot(px - sx + 24, py - sy + 30) - 24)), c)
    else:
        # Folded back: a darker band across the top, and gold trim along the bottom.
        top = rrect(x, y, w / 2, 70, w - 20, 116, 40)
        c = over(mix((150, 14, 28), (120, 8, 20), py / 130) + (cov(max(top, body)),), c)
    trim = abs(py - (h - 80)) - 4
    c = over(GOLD + (cov(max(trim, body + 20)),), c)
    return c


# --- The closed lucky red packet. ---
def packet_closed(x, y):
    return out(envelope(x, y, 560, 760, False))


# --- The opened packet: the envelope with a gold-edged card rising out of it. ---
def packet_open(x, y):
    w, h = 620, 820
    c = envelope(x, y - 40, w, h - 40, True) if y >= 40 else (0, 0, 0, 0.0)
    card = rrect(x, y, w / 2, 330, w - 110, 500, 30)
    c = shadow(c, rrect(x, y, w / 2, 340, w - 110, 500, 30), 6.0, 0.35)
    c = over(GOLD + (cov(card),), c)
    c = over(mix((255, 253, 246), (255, 238, 210), (y - 90) / 480) + (cov(card + 10),), c)
    return out(c)


def rays(px, py, r, n=14, alpha=0.5):
    if r <= 0:
        return 0.0
    ang = math.atan2(py, px)
    ray = (0.5 + 0.5 * math.cos(ang * n)) ** 3
    return alpha * ray * max(0.0, 1 - math.hypot(px, py) / r) ** 1.2


def phone_shape(px, py, w, h):
    """Distance to a phone body w x h centred at 0 (screen inset returned as the second value)."""
    body = rrect(px, py, 0, 0, w, h, w * 0.16)
    screen = rrect(px, py, 0, -h * 0.02, w * 0.82, h * 0.8, w * 0.06)
    return body, screen


# --- The fragment prize's pop-up: a phone on rays, in a gold-rimmed card. ---
def pop_p30(x, y):
    s = 600
    px, py = x + 0.5 - s / 2, y + 0.5 - s / 2
    c = (255, 220, 90, rays(px, py + 20, 300))
    body, screen = phone_shape(px + 0.5, py + 20.5, 190, 330)
    c = shadow(c, phone_shape(px + 0.5, py + 28.5, 190, 330)[0], 6.0, 0.4)
    c = over((50, 56, 80, cov(body)), c)
    c = over(mix((120, 200, 255), (90, 90, 230), (py + 160) / 300) + (cov(screen),), c)
    # A jagged split across the screen: it is a fragment.
    zig = [(-100, -40), (-40, 10), (0, -30), (50, 30), (100, -10)]
    crack = min(seg(px, py + 20, *zig[i], *zig[i + 1]) for i in range(len(zig) - 1))
    if body < 0:
        c = over((255, 255, 255, cov(crack - 4)), c)
    for sx, sy, r in ((-210, -190, 34), (200, -150, 26), (190, 170, 30)):
        c = over((255, 240, 140, cov(star_sdf(px - sx, py - sy, r, 0.45))), c)
    return out(c)


# --- The cash prize's pop-up: a red packet with coins on rays. ---
def pop_honbao(x, y):
    s = 600
    px, py = x + 0.5 - s / 2, y + 0.5 - s / 2
    c = (255, 220, 90, rays(px, py, 300))
    ex, ey = px + 130, py + 170
    if 0 <= ex < 260 and 0 <= ey < 340:
        c = over(envelope(ex - 0.5, ey - 0.5, 260, 340, False), c)
    for cx, cy, r in ((-170, 120, 58), (170, 140, 50), (150, -170, 40)):
        d = math.hypot(px - cx, py - cy)
        c = shadow(c, math.hypot(px - cx, py - cy - 4) - r, 3.0, 0.3)
        c = over(mix(GOLD_HI, GOLD_LO, (py - cy + r) / (2 * r)) + (cov(d - r),), c)
        c = over((214, 130, 20, cov(abs(d - r * 0.7) - 3)), c)
    return out(c)


# --- "Thanks for playing": a small smiling face. ---
def thanks(x, y):
    s = 120
    px, py = x + 0.5 - s / 2, y + 0.5 - s / 2
    d = math.hypot(px, py)
    c = shadow((0, 0, 0, 0.0), math.hypot(px, py - 3) - 52, 3.0, 0.3)
    c = over(mix((255, 226, 120), (246, 170, 40), (py + 52) / 104) + (cov(d - 52),), c)
    for ex in (-18, 18):
        c = over((110, 60, 20, cov(math.hypot(px - ex, py + 12) - 7)), c)
    smile = abs(math.hypot(px, py + 4) - 28) - 4
    c = over((110, 60, 20, cov(max(smile, 6 - py))), c)
    return out(c)


def main():
    write_sprites(
        OUT,
        {
            "wheel_board.png": (720, 720, board),
            "wheel_cell.png": (200, 200, cell),
            "wheel_cell_on.png": (224, 224, cell_on),
            "wheel_play.png": (220, 220, play),
            "ic_zp_lq.png": (220, 96, ic_zp_lq),
            "ic_zp_wwc.png": (220, 96, ic_zp_wwc),
            "pop_p30.png": (600, 600, pop_p30),
            "pop_honbao.png": (600, 600, pop_honbao),
            "packet_closed.png": (560, 760, packet_closed),
            "packet_open.png": (620, 820, packet_open),
            "wheel_thanks.png": (120, 120, thanks),
        },
    )


if __name__ == "__main__":
    main()
