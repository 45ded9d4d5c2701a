#!/usr/bin/env python3
"""Generates the art of the red-packet and notification dialogs: a closed red packet with its gold
seal, the opened packet in three layers (back with the raised flap, the paper inside, the front
pocket), a coin and a bell.

Only the standard library, drawn the way tools/make_panel_art.py draws (signed distances, antialiased
over one pixel). Run from anywhere; writes into assets/Panel/Art.

    python3 tools/make_red_bag_art.py
"""

import math

from make_panel_art import OUT, cov, mix, out, over, rrect, seg
from pngkit import write_sprites

RED_TOP = (238, 62, 48)
RED_BOTTOM = (196, 24, 30)
RED_DARK = (168, 18, 26)
GOLD_LIGHT = (255, 236, 160)
GOLD = (248, 196, 76)
GOLD_DARK = (206, 138, 34)


def ellipse(px, py, cx, cy, rx, ry):
    """Approximate distance (pixels) to an ellipse: good enough near its edge."""
    nx, ny = (px - cx) / rx, (py - cy) / ry
    k = math.hypot(nx, ny)
    if k == 0:
        return -min(rx, ry)
    grad = math.hypot(nx / rx, ny / ry)
    return (k - 1) * k / max(grad, 1e-6) / max(k, 1e-6)


def pattern(px, py):
    """A faint lattice of small diamonds, as printed on festive envelopes."""
    gx, gy = (px % 64) - 32, (py % 64) - 32
    return max(0.0, 1.0 - (abs(gx) + abs(gy) - 7))


# --- The closed red packet: body, the rounded flap with its shadow, a gold rim. ---
def closed(x, y):
    w, h = 600, 820
    px, py = x + 0.5, y + 0.5
    c = (60, 0, 0, 0.35 * cov(rrect(x, y, w / 2, h / 2 + 10, w - 20, h - 20, 40) / 8.0))
    body = rrect(x, y, w / 2, h / 2, w - 24, h - 28, 40)
    fill = mix(RED_TOP, RED_BOTTOM, (py - 14) / (h - 28))
    fill = mix(fill, (255, 120, 90), 0.06 * pattern(px, py))
    c = over(fill + (cov(body),), c)
    # The flap: the body's top part cut by a wide arc that bulges downward.
    arc = ellipse(px, py, w / 2, 150, w * 0.62, 250)
    flap = max(body, arc)
    shadow = max(body, ellipse(px, py - 14, w / 2, 150, w * 0.62, 250))
    c = over((90, 0, 10, 0.35 * cov(shadow / 6.0)), c)
    flap_fill = mix((250, 86, 62), (222, 44, 40), (py - 14) / 380)
    c = over(flap_fill + (cov(flap),), c)
    rim = abs(arc) - 2.5
    c = over(GOLD + (0.9 * cov(max(rim, body + 6)),), c)
    edge = abs(body + 14) - 2.0
    c = over(GOLD + (0.55 * cov(edge),), c)
    return out(c)


# --- The gold seal that opens the packet (the character is drawn by the dialog's text). ---
def seal(x, y):
    s = 260
    px, py = x + 0.5 - s / 2, y + 0.5 - s / 2
    d = math.hypot(px, py)
    c = (90, 30, 0, 0.4 * cov((math.hypot(px, py - 8) - 118) / 4.0))
    c = over(GOLD_DARK + (cov(d - 118),), c)
    face = mix(GOLD_LIGHT, GOLD, (py + 110) / 220)
    c = over(face + (cov(d - 106),), c)
    ring = abs(d - 92) - 2.5
    c = over(GOLD_DARK + (0.7 * cov(ring),), c)
    shine = math.hypot(px + 34, py + 46) - 40
    c = over((255, 255, 255, 0.35 * cov(shine / 4.0)), c)
    return out(c)


# --- The opened packet, back layer: the body and the flap raised above it. ---
def back(x, y):
    w, h = 660, 760
    px, py = x + 0.5, y + 0.5
    top = 250
    body = rrect(x, y, w / 2, (top + h) / 2, w - 24, h - top - 14, 36)
    # The raised flap: a dome above the body, darker on its inside.
    dome = max(ellipse(px, py, w / 2, top + 30, (w - 24) / 2, 250), py - (top + 40))
    c = (60, 0, 0, 0.3 * cov(min(body, dome) / 8.0 - 1.0))
    inside = mix((206, 34, 38), RED_DARK, (py - 20) / (top + 20))
    c = over(inside + (cov(dome),), c)
    c = over(GOLD + (0.8 * cov(max(abs(dome) - 2.5, py - (top + 30))),), c)
    fill = mix(RED_DARK, (150, 14, 22), (py - top) / (h - top))
    c = over(fill + (cov(body),), c)
    return out(c)


# --- The paper inside the opened packet: warm cream with a gold border. ---
def paper(x, y):
    w, h = 540, 520
    px, py = x + 0.5, y + 0.5
    d = rrect(x, y, w / 2, h / 2, w - 8, h - 8, 26)
    c = over(GOLD + (cov(d),), (0, 0, 0, 0))
    fill = mix((255, 252, 238), (255, 238, 204), (py - 10) / (h - 20))
    c = over(fill + (cov(d + 8),), c)
    line = abs(rrect(x, y, w / 2, h / 2, w - 44, h - 44, 16)) - 1.5
    c = over(GOLD + (0.5 * cov(line),), c)
    return out(c)


# --- The front pocket of the opened packet: the red body with a curved top and a gold seam. ---
def front(x, y):
    w, h = 660, 460
    px, py = x + 0.5, y + 0.5
    body = rrect(x, y, w / 2, h / 2 + 10, w - 24, h - 34, 36)
    # The top edge dips in the middle, as a pocket's mouth does.
    mouth = -ellipse(px, py, w / 2, -330, w * 0.75, 440)
    shape = max(body, mouth)
    drop = max(rrect(x, y, w / 2, h / 2 + 18, w - 24, h - 34, 36), -ellipse(px, py - 8, w / 2, -330, w * 0.75, 440))
    c = (60, 0, 0, 0.3 * cov(drop / 8.0))
    fill = mix(RED_TOP, RED_BOTTOM, (py - 40) / (h - 60))
    fill = mix(fill, (255, 120, 90), 0.06 * pattern(px, py + 20))
    c = over(fill + (cov(shape),), c)
    seam = max(abs(mouth) - 3.0, body + 2)
    c = over(GOLD + (0.95 * cov(seam),), c)
    return out(c)


# --- A gold coin with the yuan sign. ---
def coin(x, y):
    s = 128
    px, py = x + 0.5 - s / 2, y + 0.5 - s / 2
    d = math.hypot(px, py)
    c = (90, 40, 0, 0.35 * cov((math.hypot(px, py - 4) - 58) / 3.0))
    c = over(GOLD_DARK + (cov(d - 58),), c)
    c = over(mix(GOLD_LIGHT, GOLD, (py + 50) / 100) + (cov(d - 50),), c)
    sign = min(
        seg(px, py, -20, -28, 0, -2),
        seg(px, py, 20, -28, 0, -2),
        seg(px, py, 0, -2, 0, 30),
        seg(px, py, -18, 4, 18, 4),
        seg(px, py, -18, 16, 18, 16),
    )
    c = over(GOLD_DARK + (cov(sign - 4.5),), c)
    return out(c)


# --- A bell for the notification prompt, with a small red dot. ---
def bell(x, y):
    s = 240
    px, py = x + 0.5 - s / 2, y + 0.5 - s / 2
    # The bell's body: a dome on a widening skirt, then the rim and the clapper.
    t = max(0.0, min(1.0, (py + 70) / 130))
    half = 44 + 30 * t * t
    side = abs(px) - half
    dome = math.hypot(px, py + 40) - 46
    body = min(max(side, -70 - py, py - 60), dome)
    c = (80, 40, 0, 0.3 * cov(body / 3.0 - 2.0))
    c = over(mix(GOLD_LIGHT, GOLD, (py + 90) / 160) + (cov(body),), c)
    rim = rrect(x, y, s / 2, s / 2 + 64, 180, 22, 11)
    c = over(GOLD_DARK + (cov(rim),), c)
    clapper = math.hypot(px, py - 84) - 14
    c = over(GOLD_DARK + (cov(clapper),), c)
    knob = math.hypot(px, py + 92) - 10
    c = over(GOLD_DARK + (cov(knob),), c)
    shine = rrect(x, y, s / 2 - 24, s / 2 - 20, 16, 70, 8)
    c = over((255, 255, 255, 0.4 * cov(shine)), c)
    dot = math.hypot(px - 50, py + 60) - 22
    c = over((255, 255, 255, cov(dot - 4)), c)
    c = over((236, 56, 48, cov(dot)), c)
    return out(c)


def main():
    write_sprites(
        OUT,
        {
            "red_bag_closed.png": (600, 820, closed),
            "red_bag_seal.png": (260, 260, seal),
            "red_bag_back.png": (660, 760, back),
            "red_bag_paper.png": (540, 520, paper),
            "red_bag_front.png": (660, 460, front),
            "coin.png": (128, 128, coin),
            "bell.png": (240, 240, bell),
        },
    )


if __name__ == "__main__":
    main()
