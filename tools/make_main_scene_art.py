#!/usr/bin/env python3
"""Generates the main scene's art: background, play-field frame, HUD plates, buttons, icons, the
hand guide, the floating red envelope and the flying-amount pieces.

Only the standard library: shapes are signed-distance functions, antialiased over one pixel,
written as 8-bit RGBA PNG through zlib. Run from anywhere; writes into assets/Main.

    python3 tools/make_main_scene_art.py
"""

import math
import os

import pngkit
from pngkit import clamp8

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Main")


def write_png(path, width, height, pixel):
    """Samples pixel centres."""
    pngkit.write_png(path, width, height, pixel, offset=0.5)


# ---- shape helpers (pixel centres come in; distances are in pixels, negative inside) ----

def cov(d):
    return max(0.0, min(1.0, 0.5 - d))


def rrect(px, py, cx, cy, w, h, r):
    qx, qy = abs(px - cx) - (w / 2.0 - r), abs(py - cy) - (h / 2.0 - r)
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def polygon(px, py, pts):
    d = min(segment(px, py, *pts[i], *pts[(i + 1) % len(pts)]) for i in range(len(pts)))
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return -d if inside else d


def star_pts(cx, cy, r_out, r_in, n=5, rot=-math.pi / 2):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def mix(c1, c2, t):
    t = max(0.0, min(1.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


def over(dst, src, a):
    """Paints colour `src` with coverage `a` over the premultiplied-free RGBA `dst`."""
    r, g, b, da = dst
    da /= 255.0
    oa = a + da * (1 - a)
    if oa <= 0:
        return (0, 0, 0, 0)
    out = [(s * a + d * da * (1 - a)) / oa for s, d in zip(src, (r, g, b))]
    return (out[0], out[1], out[2], oa * 255)


def hexc(s):
    return tuple(int(s[i:i + 2], 16) for i in (0, 2, 4))


CLEAR = (0, 0, 0, 0)


# ---- the pictures ----

def background(x, y):
    w, h = 360, 640
    t = y / h
    top, mid, bottom = hexc("3B2A7A"), hexc("2A2E6E"), hexc("141A3D")
    c = mix(top, mid, t * 2) if t < 0.5 else mix(mid, bottom, (t - 0.5) * 2)
    # Soft bokeh lights.
    for bx, by, br, col, k in ((60, 90, 70, "8E6BFF", 0.18), (300, 160, 90, "4FC3FF", 0.14),
                               (90, 420, 110, "FF7AC8", 0.08), (310, 560, 80, "5C7CFF", 0.12),
                               (180, 300, 150, "6F5BFF", 0.06)):
        f = max(0.0, 1.0 - math.hypot(x - bx, y - by) / br) ** 2
        c = mix(c, hexc(col), f * k * 2.2)
    # Fine diagonal sheen.
    s = 0.5 + 0.5 * math.sin((x + y) * 0.09)
    c = tuple(v + 5 * s for v in c)
    return (*c, 255)


def field(x, y):
    # 9-sliced play-field frame: a glowing rim around a translucent well.
    size, r = 128, 44
    d = rrect(x, y, size / 2, size / 2, size - 4, size - 4, r)
    glow = max(0.0, 1.0 - abs(d + 3) / 8.0) ** 2
    inner = cov(d + 6)
    rim = cov(d) - inner
    base = (0, 0, 0, 0)
    base = over(base, hexc("0E1330"), inner * 0.62)
    base = over(base, hexc("8FD8FF"), max(rim, 0.0))
    base = over(base, hexc("6FA8FF"), glow * 0.5 * (1 - inner))
    # A faint inner highlight all round.
    hl = cov(d + 10) - cov(d + 12)
    base = over(base, hexc("B9E6FF"), max(hl, 0) * 0.3)
    return base


def plate(top, bottom, rim, r=34, size=112):
    def fn(x, y):
        d = rrect(x, y, size / 2, size / 2, size - 4, size - 4, r)
        a = cov(d)
        c = mix(hexc(top), hexc(bottom), y / size)
        # Gloss on the upper half.
        if y < size * 0.45:
            c = mix(c, (255, 255, 255), 0.12 * (1 - y / (size * 0.45)))
        edge = cov(d) - cov(d + 4)
        c = mix(c, hexc(rim), max(edge, 0) * 0.9)
        shadow = cov(d - 3) * (1 - a) * 0.35 if y > size / 2 else 0
        if a <= 0 and shadow > 0:
            return (0, 0, 30, 255 * shadow)
        return (*c, 255 * a)
    return fn


def pill(top, bottom, size=(128, 96), rim="FFFFFF"):
    # Sliced with a border of 40: the gradient and the gloss sit inside the corners, so stretching
    # the middle keeps them smooth.
    w, h = size

    def fn(x, y):
        d = rrect(x, y, w / 2, h / 2, w - 2, h - 2, 38)
        t = max(0.0, min(1.0, (y - 30) / (h - 60)))
        c = mix(hexc(top), hexc(bottom), t)
        edge = cov(d) - cov(d + 3)
        c = mix(c, hexc(rim), max(edge, 0) * 0.45)
        return (*c, 255 * cov(d))
    return fn


def slider_back(x, y):
    w, h = 96, 40
    d = rrect(x, y, w / 2, h / 2, w - 2, h - 2, h / 2 - 1)
    inner = cov(d + 4)
    c = mix(hexc("0D1130"), hexc("232A5E"), y / h)
    out = over(CLEAR, hexc("FFFFFF"), cov(d) * 0.55)
    return over(out, c, inner)


def slider_fill(x, y):
    w, h = 96, 40
    d = rrect(x, y, w / 2, h / 2, w - 2, h - 2, h / 2 - 1)
    c = mix(hexc("8DFFAE"), hexc("1FAE6B"), y / h)
    if y < h * 0.35:
        c = mix(c, (255, 255, 255), 0.35)
    return (*c, 255 * cov(d))


def pad_ring(x, y):
    r = math.hypot(x - 96, y - 96)
    out = over(CLEAR, hexc("FFFFFF"), cov(abs(r - 82) - 3) * 0.9)
    out = over(out, hexc("FFFFFF"), max(0.0, 1 - abs(r - 82) / 18) ** 2 * 0.3)
    return over(out, hexc("FFFFFF"), max(0.0, 1 - r / 80) ** 1.5 * 0.12)


def round_button(top, bottom, size=192):
    def fn(x, y):
        c0 = size / 2
        d = circle(x, y, c0, c0 - 4, c0 - 10)
        shadow = cov(circle(x, y, c0, c0 + 4, c0 - 10))
        out = over(CLEAR, (20, 10, 60), shadow * 0.45)
        body = mix(hexc(top), hexc(bottom), (y - 6) / (size - 20))
        out = over(out, body, cov(d))
        ring = cov(d) - cov(d + 7)
        out = over(out, (255, 255, 255), max(ring, 0) * 0.8)
        gloss = cov(rrect(x, y, c0, c0 * 0.62, size * 0.62, size * 0.30, size * 0.15))
        out = over(out, (255, 255, 255), gloss * 0.22 * cov(d + 10))
        return out
    return fn


def coin(x, y, size=96):
    c0 = size / 2
    d = circle(x, y, c0, c0, c0 - 3)
    out = over(CLEAR, hexc("B86B00"), cov(d))
    d2 = circle(x, y, c0, c0 - 2, c0 - 9)
    face = mix(hexc("FFE27A"), hexc("FFB21E"), y / size)
    out = over(out, face, cov(d2))
    d3 = circle(x, y, c0, c0, c0 - 20)
    ring = cov(d3 + 2) - cov(d3 - 2)
    out = over(out, hexc("D98A00"), max(-ring, 0) * 0 + max(cov(d3) - cov(d3 + 4), 0) * 0.8)
    # The yuan sign: two arms and a stem with two bars.
    s = size / 96.0
    strokes = min(segment(x, y, 34 * s, 28 * s, 48 * s, 48 * s), segment(x, y, 62 * s, 28 * s, 48 * s, 48 * s),
                  segment(x, y, 48 * s, 48 * s, 48 * s, 70 * s), segment(x, y, 37 * s, 50 * s, 59 * s, 50 * s),
                  segment(x, y, 37 * s, 60 * s, 59 * s, 60 * s)) - 4.2 * s
    out = over(out, hexc("C0700A"), cov(strokes))
    hl = cov(circle(x, y, c0 - 16 * s, c0 - 18 * s, 9 * s))
    return over(out, (255, 255, 255), hl * 0.55)


def icon_gravity(x, y):
    s = 128
    out = CLEAR
    # A heavy iron ball with a highlight, and motion bars above it.
    d = circle(x, y, 64, 74, 38)
    body = mix(hexc("B9A7FF"), hexc("4B2BB5"), math.hypot(x - 50, y - 58) / 70)
    out = over(out, body, cov(d))
    out = over(out, (255, 255, 255), cov(circle(x, y, 50, 60, 10)) * 0.7)
    for i, bx in enumerate((40, 64, 88)):
        L = 16 if i != 1 else 22
        out = over(out, (255, 255, 255), cov(segment(x, y, bx, 12, bx, 12 + L) - 4) * 0.9)
    # A down arrow on the ball.
    arrow = polygon(x, y, [(50, 70), (78, 70), (64, 92)])
    out = over(out, (255, 255, 255), cov(min(arrow, segment(x, y, 64, 56, 64, 74) - 4)) * 0.95)
    return out


def icon_universal(x, y):
    out = CLEAR
    pts = star_pts(64, 66, 54, 24)
    d = polygon(x, y, pts)
    hue = math.atan2(y - 66, x - 64)
    col = (160 + 95 * math.cos(hue), 160 + 95 * math.cos(hue + 2.1), 160 + 95 * math.cos(hue + 4.2))
    out = over(out, (255, 255, 255), cov(d - 4))
    out = over(out, col, cov(d))
    out = over(out, (255, 255, 255), cov(circle(x, y, 64, 66, 12)) * 0.9)
    return out


def icon_retry(x, y):
    out = CLEAR
    r = math.hypot(x - 48, y - 48)
    a = math.atan2(y - 48, x - 48)
    ring = abs(r - 28) - 7
    if -0.5 < a < 0.6:
        ring = 10
    out = over(out, (255, 255, 255), cov(ring))
    head = polygon(x, y, [(76, 30), (82, 58), (58, 50)])
    return over(out, (255, 255, 255), cov(head))


def icon_gear(x, y):
    a = math.atan2(y - 48, x - 48)
    r = math.hypot(x - 48, y - 48)
    teeth = 34 + 6 * max(-1, min(1, 3 * math.cos(8 * a)))
    d = r - teeth
    hole = 13 - r
    return (255, 255, 255, 255 * cov(max(d, hole)))


def icon_phone(x, y):
    d = rrect(x, y, 48, 48, 44, 72, 10)
    screen = rrect(x, y, 48, 44, 34, 50, 4)
    btn = circle(x, y, 48, 76, 4)
    return (255, 255, 255, 255 * cov(max(d, -min(screen, btn))))


def icon_cart(x, y):
    basket = polygon(x, y, [(24, 30), (78, 30), (70, 60), (32, 60)])
    handle = segment(x, y, 10, 22, 24, 22) - 4
    handle2 = segment(x, y, 24, 22, 33, 62) - 4
    wheels = min(circle(x, y, 36, 74, 7), circle(x, y, 66, 74, 7))
    return (255, 255, 255, 255 * cov(min(basket, handle, handle2, wheels)))


def icon_video(x, y):
    d = rrect(x, y, 32, 32, 60, 44, 10)
    tri = polygon(x, y, [(26, 21), (26, 43), (43, 32)])
    out = over(CLEAR, hexc("FF4D6D"), cov(d))
    return over(out, (255, 255, 255), cov(tri))


def badge(x, y):
    out = CLEAR
    d = polygon(x, y, star_pts(64, 66, 60, 46, 12, 0))
    out = over(out, hexc("FFFFFF"), cov(d - 3))
    out = over(out, mix(hexc("FFD35C"), hexc("FF8A1F"), y / 128), cov(d))
    inner = circle(x, y, 64, 66, 36)
    out = over(out, mix(hexc("FFB02E"), hexc("E06A00"), y / 128), cov(inner))
    return out


def crown(x, y):
    pts = [(10, 60), (14, 22), (34, 42), (48, 14), (62, 42), (82, 22), (86, 60)]
    d = polygon(x, y, pts)
    out = over(CLEAR, mix(hexc("FFE27A"), hexc("FFA31A"), y / 72), cov(d))
    out = over(out, hexc("FFFFFF"), cov(min(circle(x, y, 48, 14, 5), circle(x, y, 14, 22, 4), circle(x, y, 82, 22, 4))))
    return out


def hand(x, y):
    # A pointing hand seen from the back, finger up, drawn as unions of rounded shapes.
    skin, shade, line = hexc("FFE3C8"), hexc("F2B894"), hexc("7A4A2E")
    finger = rrect(x, y, 58, 44, 30, 80, 15)
    palm = rrect(x, y, 72, 110, 78, 72, 26)
    knuckles = min(rrect(x, y, 90, 84, 22, 34, 11), rrect(x, y, 108, 90, 20, 30, 10))
    thumb = rrect(x, y, 36, 108, 22, 44, 11)
    d = min(finger, palm, knuckles, thumb)
    out = over(CLEAR, line, cov(d - 3))
    body = mix(skin, shade, (x - 20) / 120)
    out = over(out, body, cov(d))
    out = over(out, (255, 255, 255), cov(rrect(x, y, 52, 26, 10, 30, 5)) * 0.5)
    return out


def red_envelope(x, y):
    w, h = 132, 160
    body = rrect(x, y, w / 2, h / 2, w - 10, h - 10, 16)
    out = over(CLEAR, hexc("FFE27A"), cov(body - 4))
    out = over(out, mix(hexc("FF4A4A"), hexc("C8102E"), y / h), cov(body))
    flap = polygon(x, y, [(10, 16), (122, 16), (122, 50), (66, 84), (10, 50)])
    out = over(out, mix(hexc("FF6B5E"), hexc("E42B33"), y / 90), cov(max(flap, body)))
    seal = circle(x, y, 66, 84, 22)
    out = over(out, hexc("FFD35C"), cov(seal))
    out = over(out, hexc("E08A00"), cov(abs(circle(x, y, 66, 84, 15)) - 1.5))
    return out


def glow(x, y):
    r = math.hypot(x - 128, y - 128) / 128
    a = max(0.0, 1.0 - r) ** 2
    rays = 0.5 + 0.5 * math.cos(12 * math.atan2(y - 128, x - 128))
    return (255, 236, 160, 255 * a * (0.55 + 0.45 * rays))


def sparkle(x, y):
    d = polygon(x, y, star_pts(32, 32, 30, 6, 4))
    return (255, 255, 230, 255 * cov(d))


def death_line(x, y):
    # Dashed along its length, drawn at the field's width so the dashes keep their size.
    on = (x % 40) < 24
    a = max(0.0, 1.0 - abs(y - 8) / 6) if on else 0
    return (255, 92, 110, 255 * a)


def aim_dots(x, y):
    # A column of fading dots for the aim line, nearest the sphere at the bottom.
    cy = (y % 32) - 16
    d = math.hypot(x - 8, cy) - 5.5
    fade = 1.0 - 0.65 * (y / 512)
    return (255, 255, 255, 255 * cov(d) * fade)


def banner(x, y):
    w, h = 128, 64
    d = rrect(x, y, w / 2, h / 2, w - 2, h - 2, 22)
    c = mix(hexc("E5455E"), hexc("A51D3A"), y / h)
    return (*c, 240 * cov(d))


def target_ring(x, y):
    r = math.hypot(x - 96, y - 96)
    ring = abs(r - 84) - 6
    out = over(CLEAR, hexc("FFD35C"), cov(ring) * 0.95)
    out = over(out, hexc("FFF1B8"), max(0.0, 1 - abs(r - 84) / 16) ** 2 * 0.35)
    return out


def level_plate_nowithdraw(x, y):
    return plate("6C7BFF", "3D45C9", "C9D0FF")(x, y)


SPRITES = {
    "bg.png": (360, 640, background),
    "field.png": (128, 128, field),
    "hud_plate.png": (112, 112, plate("5B4BD6", "3A2E9E", "B7A9FF")),
    "ic_home_bt_nowithdraw.png": (112, 112, level_plate_nowithdraw),
    "money_pill.png": (128, 96, pill("4536B8", "2A2086", (128, 96), "B7A9FF")),
    "score_pill.png": (128, 96, pill("232A63", "171C48", (128, 96), "7F8BD9")),
    "pad_ring.png": (192, 192, pad_ring),
    "slider_back.png": (96, 40, slider_back),
    "slider_fill.png": (96, 40, slider_fill),
    "btn_gravity.png": (192, 192, round_button("9B7CFF", "5B2BD6")),
    "btn_universal.png": (192, 192, round_button("FFB45C", "F0642E")),
    "btn_small.png": (128, 128, round_button("6FD3FF", "2E7BE0", 128)),
    "btn_small_pink.png": (128, 128, round_button("FF8AC8", "D9407F", 128)),
    "coin.png": (96, 96, coin),
    "icon_gravity.png": (128, 128, icon_gravity),
    "icon_universal.png": (128, 128, icon_universal),
    "icon_retry.png": (96, 96, icon_retry),
    "icon_setting.png": (96, 96, icon_gear),
    "icon_phone.png": (96, 96, icon_phone),
    "icon_cart.png": (96, 96, icon_cart),
    "icon_video.png": (64, 64, icon_video),
    "badge.png": (128, 128, badge),
    "crown.png": (96, 72, crown),
    "hand.png": (128, 150, hand),
    "red_envelope.png": (132, 160, red_envelope),
    "glow.png": (256, 256, glow),
    "sparkle.png": (64, 64, sparkle),
    "death_line.png": (1020, 16, death_line),
    "aim_dots.png": (16, 512, aim_dots),
    "banner.png": (128, 64, banner),
    "target_ring.png": (192, 192, target_ring),
}


def main():
    pngkit.write_sprites(OUT, SPRITES, write_png)


if __name__ == "__main__":
    main()
