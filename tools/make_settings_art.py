#!/usr/bin/env python3
"""Generates the switch sprites of the settings dialog: sound, music and vibration, each on and off.

Only the standard library; the shape helpers are the dialog art's. Writes into assets/tanchuang.

    python3 tools/make_settings_art.py
"""

import math
import os

from make_panel_art import cov, mix, out, over, rrect, seg
from pngkit import write_png

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "tanchuang")
S = 150
C = S / 2


def disc(x, y, on):
    """The round switch face: a warm gradient when on, grey when off, over a soft shadow."""
    d = math.hypot(x + 0.5 - C, y + 0.5 - C)
    c = (60, 30, 10, 0.35 * cov(math.hypot(x + 0.5 - C, y + 0.5 - C - 5) - 68))
    c = over((255, 255, 255, cov(d - 68)), c)
    top, bottom = ((255, 176, 64), (236, 112, 30)) if on else ((196, 196, 196), (150, 150, 150))
    return over(mix(top, bottom, (y - 12) / (S - 24)) + (cov(d - 62),), c)


def slash(x, y, c):
    """The red bar across a switch that is off."""
    k = 40
    bar = seg(x + 0.5, y + 0.5, C - k, C - k, C + k, C + k)
    c = over((255, 255, 255, cov(bar - 9)), c)
    return over((220, 60, 50, cov(bar - 6)), c)


def speaker(x, y):
    px, py = x + 0.5, y + 0.5
    box = rrect(x, y, C - 22, C, 22, 30, 4)
    cone = max(abs(py - C) - (15 + (px - (C - 12)) * 0.9), (C - 12) - px, px - (C + 6))
    wave = min(abs(math.hypot(px - (C + 2), py - C) - r) for r in (20, 32))
    arc = max(wave - 3.5, (C + 8) - px, abs(py - C) - (px - C) * 1.1)
    return min(box, cone, arc)


def note(x, y):
    px, py = x + 0.5, y + 0.5
    heads = min(math.hypot((px - (C - 20)) / 1.25, py - (C + 24)) - 11, math.hypot((px - (C + 22)) / 1.25, py - (C + 16)) - 11)
    stems = min(seg(px, py, C - 8, C + 22, C - 8, C - 26), seg(px, py, C + 34, C + 14, C + 34, C - 34))
    beam = seg(px, py, C - 8, C - 26, C + 34, C - 34)
    return min(heads, stems - 3.5, beam - 7)


def phone(x, y):
    px, py = x + 0.5, y + 0.5
    body = abs(rrect(x, y, C, C, 40, 66, 8)) - 4
    screen = rrect(x, y, C, C - 2, 22, 40, 2)
    waves = min(abs(px - (C + side * k)) for side in (-1, 1) for k in (32, 42))
    shake = max(waves - 3, abs(py - C) - 18)
    return min(body, screen, shake)


def switch(glyph, on):
    def pixel(x, y):
        c = disc(x, y, on)
        c = over((255, 255, 255, cov(glyph(x, y))), c)
        return out(slash(x, y, c) if not on else c)

    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    art = [
        ("ic_sound.png", switch(speaker, True)),
        ("_s-sheng_no.png", switch(speaker, False)),
        ("ic_music.png", switch(note, True)),
        ("_s-yin_no.png", switch(note, False)),
        ("_s-zhen_yes.png", switch(phone, True)),
        ("_s-zhen_no.png", switch(phone, False)),
    ]
    for name, fn in art:
        write_png(os.path.join(OUT, name), S, S, fn)
        print("wrote", os.path.normpath(os.path.join(OUT, name)))


if __name__ == "__main__":
    main()
