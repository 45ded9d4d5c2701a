#!/usr/bin/env python3
"""Draws the board's sphere art: ten numbered-sphere sprites, the gravity and universal
spheres, the two trail textures and the merge-burst particle. Writes PNGs under assets/.

Run from the repository root: python3 tools/make_sphere_sprites.py
"""
import math
import os

from pngkit import write_rgba as write_png

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

# One colour per doubling, far apart in hue and brightness so neighbours on the ladder never
# look alike: 2 yellow, 4 orange, 8 red, 16 pink, 32 purple, 64 blue, 128 cyan, 256 green,
# 512 lime, 1024 gold-brown.
SPHERE_COLOURS = [
    (255, 214, 64),
    (255, 140, 40),
    (235, 60, 60),
    (240, 90, 170),
    (150, 80, 220),
    (60, 110, 235),
    (40, 195, 215),
    (50, 185, 90),
    (160, 215, 50),
    (200, 130, 50),
]


def clamp(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def shaded_sphere(size, colour_at, rim=(0, 0, 0), rim_strength=0.45):
    """A lit ball: diffuse light from the upper left, a soft specular spot, a dark rim and an
    anti-aliased edge. colour_at(nx, ny) gives the base colour at a point of the unit disc."""
    px = bytearray(size * size * 4)
    r = size / 2.0 - 1.5
    c = size / 2.0
    light = (-0.45, -0.55, 0.70)
    ln = math.sqrt(sum(v * v for v in light))
    light = tuple(v / ln for v in light)
    for y in range(size):
        for x in range(size):
            dx = (x + 0.5 - c) / r
            dy = (y + 0.5 - c) / r
            d2 = dx * dx + dy * dy
            dist = math.sqrt(d2)
            alpha = max(0.0, min(1.0, (1.0 - dist) * r + 0.5))
            if alpha <= 0.0:
                continue
            dz = math.sqrt(max(0.0, 1.0 - min(1.0, d2)))
            base = colour_at(dx, dy)
            diffuse = max(0.0, dx * light[0] + dy * light[1] + dz * light[2])
            shade = 0.55 + 0.55 * diffuse
            col = tuple(v * shade for v in base)
            # Specular spot, upper left.
            sx, sy = dx + 0.38, dy + 0.42
            spec = math.exp(-(sx * sx + sy * sy) * 9.0) * 0.85
            col = mix(col, (255, 255, 255), spec)
            # Dark rim so spheres read apart in a pile.
            rimt = max(0.0, (dist - 0.86) / 0.14) * rim_strength
            col = mix(col, rim, rimt)
            i = (y * size + x) * 4
            px[i:i + 4] = bytes((clamp(col[0]), clamp(col[1]), clamp(col[2]), clamp(alpha * 255)))
    return px


def hsv(h, s, v):
    h = h % 1.0
    i = int(h * 6)
    f = h * 6 - i
    p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i % 6]
    return (r * 255, g * 255, b * 255)


def gravity_colour(nx, ny):
    # Deep violet with concentric darker rings: a heavy, dense look.
    d = math.sqrt(nx * nx + ny * ny)
    ring = 0.5 + 0.5 * math.cos(d * math.pi * 6)
    return mix((70, 40, 120), (30, 15, 60), ring * 0.6)


def universal_colour(nx, ny):
    # A rainbow swirl: it can become any number.
    a = math.atan2(ny, nx) / (2 * math.pi)
    d = math.sqrt(nx * nx + ny * ny)
    return hsv(a + d * 0.35, 0.65, 1.0)


def trail(width, height, colour):
    """Horizontal strip, opaque at the head (left) fading to clear at the tail, soft at the edges."""
    px = bytearray(width * height * 4)
    for y in range(height):
        edge = 1.0 - abs((y + 0.5) / height * 2 - 1)
        edge = min(1.0, edge * 2.0)
        for x in range(width):
            along = 1.0 - x / (width - 1)
            a = along * edge
            i = (y * width + x) * 4
            px[i:i + 4] = bytes((colour[0], colour[1], colour[2], clamp(a * 255)))
    return px


def rainbow_trail(width, height):
    px = bytearray(width * height * 4)
    for y in range(height):
        edge = min(1.0, (1.0 - abs((y + 0.5) / height * 2 - 1)) * 2.0)
        for x in range(width):
            along = 1.0 - x / (width - 1)
            r, g, b = hsv(x / width, 0.7, 1.0)
            i = (y * width + x) * 4
            px[i:i + 4] = bytes((clamp(r), clamp(g), clamp(b), clamp(along * edge * 255)))
    return px


def spark(size):
    """A soft round glow for the merge burst particles."""
    px = bytearray(size * size * 4)
    c = size / 2.0
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - c, y + 0.5 - c) / c
            a = max(0.0, 1.0 - d) ** 1.6
            i = (y * size + x) * 4
            px[i:i + 4] = bytes((255, 255, 255, clamp(a * 255)))
    return px


def star(size):
    """A four-pointed sparkle for the halo and the special spheres' effects."""
    px = bytearray(size * size * 4)
    c = size / 2.0
    for y in range(size):
        for x in range(size):
            dx = abs(x + 0.5 - c) / c
            dy = abs(y + 0.5 - c) / c
            arm = max(0.0, 1.0 - dx * 6 - dy) + max(0.0, 1.0 - dy * 6 - dx)
            core = max(0.0, 1.0 - math.hypot(dx, dy) * 2.5)
            a = min(1.0, arm + core)
            i = (y * size + x) * 4
            px[i:i + 4] = bytes((255, 255, 255, clamp(a * 255)))
    return px


def main():
    size = 256
    for n, colour in enumerate(SPHERE_COLOURS, start=1):
        px = shaded_sphere(size, lambda nx, ny, col=colour: col)
        write_png(os.path.join(ROOT, "Sphere", "qiu_%d.png" % n), size, size, px)
    write_png(os.path.join(ROOT, "Sphere", "gravity.png"), size, size,
              shaded_sphere(size, gravity_colour, rim=(255, 200, 255), rim_strength=0.35))
    write_png(os.path.join(ROOT, "Sphere", "universal.png"), size, size,
              shaded_sphere(size, universal_colour, rim=(255, 255, 255), rim_strength=0.4))
    write_png(os.path.join(ROOT, "Sphere", "tuowei.png"), 128, 32, trail(128, 32, (255, 255, 255)))
    write_png(os.path.join(ROOT, "Sphere", "tuowei_ch.png"), 128, 32, rainbow_trail(128, 32))
    write_png(os.path.join(ROOT, "Effect", "spark.png"), 64, 64, spark(64))
    write_png(os.path.join(ROOT, "Effect", "star.png"), 64, 64, star(64))


if __name__ == "__main__":
    main()
