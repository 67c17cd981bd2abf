"""Sound effects and the looping babble that plays while dialogue is typed out."""
import math
import random

import synth
from synth import RATE, samples


def ting():
    """A bright two-note chime for a finished word."""
    mix = synth.Mix(0.9, False)
    mix.add(0.0, synth.bell(88, 0.05))
    mix.add(0.07, synth.bell(95, 0.1), 0.9)
    return mix.finish(0.8)


def deathboom():
    """A heavy gunshot: a sharp crack, a falling thump and a long rumbling tail."""
    n = samples(2.2)
    rng = random.Random(9)
    noise = [rng.uniform(-1, 1) for _ in range(n)]
    crack = synth.highpass(noise, 1500)
    rumble = synth.lowpass(synth.lowpass(noise, 260), 260)
    out, ph = [], 0.0
    for i in range(n):
        t = i / RATE
        f = 38 + 110 * math.exp(-t / 0.06)
        ph += f / RATE
        thump = math.sin(2 * math.pi * ph) * math.exp(-t / 0.28)
        out.append(1.6 * crack[i] * math.exp(-t / 0.012) + 1.2 * thump + 5.0 * rumble[i] * math.exp(-t / 0.55))
    mix = synth.Mix(2.2, False)
    mix.buf = out
    mix.echo(0.09, 0.3, 0.25)
    return mix.finish(0.95)


def click(pitch, length, seed, gain=1.0):
    """A metal click: a tick of noise and a short ring of the struck part."""
    n = samples(length)
    rng = random.Random(seed)
    noise = synth.highpass([rng.uniform(-1, 1) for _ in range(n)], 2000)
    out = []
    for i in range(n):
        t = i / RATE
        ring = math.sin(2 * math.pi * pitch * t) * math.exp(-t / 0.012)
        ring2 = math.sin(2 * math.pi * pitch * 1.7 * t) * math.exp(-t / 0.008)
        out.append(gain * (noise[i] * math.exp(-t / 0.002) + 0.5 * ring + 0.3 * ring2))
    return out


def guncock():
    """The hammer drawn back: a ratchet of small clicks and the catch locking."""
    mix = synth.Mix(0.5, False)
    for k, at in enumerate((0.0, 0.045, 0.085)):
        mix.add(at, click(2600 + 200 * k, 0.05, 20 + k), 0.4)
    mix.add(0.2, click(1700, 0.12, 30), 1.0)
    mix.add(0.2, synth.lowpass(click(420, 0.15, 31), 1200), 0.8)
    return mix.finish(0.85)


def guncock2():
    """The trigger pulled: the hammer falls with a hard, dry click."""
    mix = synth.Mix(0.4, False)
    mix.add(0.0, click(3100, 0.03, 40), 0.5)
    mix.add(0.06, click(1400, 0.16, 41), 1.0)
    mix.add(0.06, synth.lowpass(click(300, 0.2, 42), 900), 0.9)
    return mix.finish(0.9)


def resonate(xs, freq, q):
    """Two-pole band-pass, for vowel formants."""
    w = 2 * math.pi * freq / RATE
    r = math.exp(-w / (2 * q))
    a1, a2 = -2 * r * math.cos(w), r * r
    y1 = y2 = 0.0
    out = []
    for x in xs:
        y = (1 - r) * x - a1 * y1 - a2 * y2
        out.append(y)
        y1, y2 = y, y1
    return out


VOWELS = [(730, 1090), (270, 2290), (530, 1840), (570, 840), (300, 870), (660, 1720)]


def garble():
    """Babble in syllables: a voiced buzz through two vowel formants, a new vowel and pitch each
    time. It loops while a line is typed out; gaps at both ends make the loop seamless."""
    rng = random.Random(5)
    mix = synth.Mix(2.4, True)
    t = 0.02
    while t < 2.3:
        length = rng.uniform(0.06, 0.11)
        n = samples(length)
        pitch = rng.choice([170, 190, 210, 235, 260])
        buzz = synth.oscillator("saw", pitch, n, vibrato=40, vib_rate=9)
        f1, f2 = rng.choice(VOWELS)
        voiced = [a + 0.6 * b for a, b in zip(resonate(buzz, f1, 6), resonate(buzz, f2, 9))]
        env = [math.sin(math.pi * i / n) ** 0.7 for i in range(n)]
        mix.add(t, synth.times(voiced, env))
        t += length + rng.uniform(0.015, 0.05)
    return mix.finish(0.8)
