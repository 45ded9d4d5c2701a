#!/usr/bin/env python3
"""Generates the art of the withdraw dialog: the tier cards, the selection ring, the back arrow,
the message bubble and the wallet.

Standard library only, with the shape helpers of make_panel_art.py. Writes into assets/Panel/Art.

    python3 tools/make_withdraw_art.py
"""

import math
import os

from make_panel_art import OUT, cov, mix, out, over, rrect, seg
from pngkit import write_sprites


# --- A tier card: white-based so images tint it, a soft inner shade at the bottom (9-sliced, border 32). ---
def tier_card(x, y):
    w, h = 200, 140
    d = rrect(x, y, w / 2, h / 2, w - 6, h - 6, 28)
    shade = mix((255, 255, 255), (236, 236, 236), (y - h * 0.55) / (h * 0.45))
    return out(shade + (cov(d),))


# --- The ring round the chosen tier: a gold outline (9-sliced, border 36). ---
def tier_ring(x, y):
    w, h = 200, 140
    d = rrect(x, y, w / 2, h / 2, w - 4, h - 4, 30)
    ring = abs(d + 5) - 5  # a band 10 px wide just inside the edge
    gold = mix((255, 204, 64), (244, 146, 30), y / h)
    return out(gold + (cov(ring),))


# --- A back arrow: a white chevron on a translucent dark disc. ---
def back(x, y):
    s = 96
    c = (0, 0, 0, 0)
    disc = math.hypot(x + 0.5 - s / 2, y + 0.5 - s / 2) - (s / 2 - 2)
    c = over((120, 40, 20, 0.28 * cov(disc)), c)
    px, py = x + 0.5, y + 0.5
    arm = min(seg(px, py, 56, 24, 34, 48), seg(px, py, 34, 48, 56, 72)) - 6
    return out(over((255, 255, 255, cov(arm)), c))


# --- The message bubble: a dark translucent pill (9-sliced, border 44). ---
def bubble(x, y):
    w, h = 160, 100
    d = rrect(x, y, w / 2, h / 2, w - 4, h - 4, 44)
    return out((40, 24, 16, 0.93 * cov(d)))


# --- A red wallet with a gold coin peeking out. ---
def wallet(x, y):
    w, h = 240, 200
    c = (0, 0, 0, 0)
    shadow = rrect(x, y, w / 2, h / 2 + 18, w - 40, h - 70, 30)
    c = over((90, 20, 10, 0.25 * cov(shadow / 5.0)), c)
    coin = math.hypot(x + 0.5 - 150, y + 0.5 - 62) - 46
    gold = mix((255, 226, 110), (236, 150, 30), (y - 16) / 92)
    c = over(gold + (cov(coin),), c)
    inner = math.hypot(x + 0.5 - 150, y + 0.5 - 62) - 32
    c = over((250, 190, 60, 0.9 * cov(abs(inner) - 3)), c)
    body = rrect(x, y, w / 2, h / 2 + 14, w - 40, h - 80, 28)
    red = mix((248, 86, 62), (206, 38, 36), (y - 60) / 120)
    c = over(red + (cov(body),), c)
    flap = rrect(x, y, w / 2 + 50, h / 2 + 14, 84, 56, 18)
    c = over(mix((255, 120, 90), (226, 60, 48), (y - 90) / 60) + (cov(flap),), c)
    clasp = math.hypot(x + 0.5 - (w / 2 + 62), y + 0.5 - (h / 2 + 14)) - 10
    c = over((255, 214, 90, cov(clasp)), c)
    return out(c)


def main():
    write_sprites(
        OUT,
        {
            "tier_card.png": (200, 140, tier_card),
            "tier_ring.png": (200, 140, tier_ring),
            "back.png": (96, 96, back),
            "bubble.png": (160, 100, bubble),
            "wallet.png": (240, 200, wallet),
        },
    )


if __name__ == "__main__":
    main()
