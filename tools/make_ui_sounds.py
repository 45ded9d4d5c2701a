#!/usr/bin/env python3
"""Synthesises the game's sounds into assets/Audio/: the effects "02" to "07" and the music loop "BG".

Mono 16-bit WAV at 22050 Hz, written with the standard library only. Deterministic: running it again
gives the same files.
"""

import math
import os
import random
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Audio")


def envelope(i, n, attack=0.01, release=0.15):
    t = i / RATE
    total = n / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (total - t) / release) if release > 0 else 1.0
    return max(0.0, min(a, r))


def tone(freq, seconds, volume=0.5, shape="sine", attack=0.01, release=0.15, glide=0.0):
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        f = freq + glide * (i / n)
        phase += 2 * math.pi * f / RATE
        if shape == "sine":
            v = math.sin(phase)
        elif shape == "square":
            v = 0.6 if math.sin(phase) >= 0 else -0.6
        elif shape == "triangle":
            v = 2 / math.pi * math.asin(math.sin(phase))
        else:
            raise ValueError(shape)
        out.append(v * volume * envelope(i, n, attack, release))
    return out


def noise(seconds, volume=0.3, seed=1):
    rnd = random.Random(seed)
    n = int(seconds * RATE)
    return [rnd.uniform(-1, 1) * volume * envelope(i, n, 0.002, seconds * 0.9) for i in range(n)]


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def concat(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def write(name, samples):
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, name + ".wav")
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = min(1.0, 0.9 / peak)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(s * scale * 32767)) for s in samples))
    print("wrote", os.path.relpath(path))


def note(semitones_from_a4):
    return 440.0 * 2 ** (semitones_from_a4 / 12)


def music_loop():
    # Eight bars of a gentle arpeggio over a bass line, 100 bpm; the loop ends where it begins.
    beat = 60 / 100
    chords = [(-9, -5, -2), (-7, -4, 0), (-12, -8, -5), (-10, -7, -3)] * 2
    melody = []
    bass = []
    for root, third, fifth in chords:
        for k, step in enumerate((root, third, fifth, third + 12)):
            melody.extend(tone(note(step + 12), beat / 2, 0.22, "triangle", 0.01, 0.12))
            melody.extend(tone(note([fifth, root + 12, third + 12, fifth][k] + 12), beat / 2, 0.16, "sine", 0.01,
                               0.12))
        bass.extend(tone(note(root - 12), beat * 4, 0.3, "sine", 0.02, 0.3))
    return mix(melody, bass)


def main():
    # 02: a button tap.
    write("02", mix(tone(880, 0.08, 0.6, "sine", 0.002, 0.06), noise(0.03, 0.15, 2)))
    # 03: a merge pop, rising.
    write("03", tone(420, 0.18, 0.7, "sine", 0.003, 0.12, glide=520))
    # 04: coins.
    write("04", concat(tone(1320, 0.07, 0.5, "square", 0.002, 0.05), tone(1760, 0.16, 0.5, "square", 0.002, 0.14)))
    # 05: a panel opening, a soft whoosh with a chime.
    write("05", mix(noise(0.25, 0.2, 5), tone(660, 0.3, 0.4, "sine", 0.02, 0.25, glide=220)))
    # 06: level up, a rising arpeggio.
    write("06", concat(*[tone(note(s), 0.11, 0.5, "triangle", 0.005, 0.08) for s in (3, 7, 10, 15)],
                       tone(note(19), 0.35, 0.5, "triangle", 0.005, 0.3)))
    # 07: game over, falling.
    write("07", concat(*[tone(note(s), 0.18, 0.5, "square", 0.005, 0.12) for s in (0, -3, -6)],
                       tone(note(-10), 0.5, 0.5, "square", 0.005, 0.45)))
    write("BG", music_loop())


if __name__ == "__main__":
    main()
