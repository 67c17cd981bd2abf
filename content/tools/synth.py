"""A small synthesiser: instruments render notes into lists of floats, a Mix adds them up.

Everything is mono at assets.SAMPLE_RATE. A looping Mix wraps what rings past its end back to
its start, so the end of the loop flows into its beginning without a click.
"""
import array
import math
import operator
import random
import wave

import assets

RATE = assets.SAMPLE_RATE
TWO_PI = 2 * math.pi


def midi_hz(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def samples(seconds):
    return int(round(seconds * RATE))


# --- building blocks ----------------------------------------------------------------------------

def envelope(n, attack, decay, sustain, release, hold):
    """ADSR over n samples; the note is held for `hold` seconds, then released."""
    a, d, r = samples(attack), samples(decay), samples(release)
    h = max(samples(hold), a + d)
    out = []
    for i in range(n):
        if i < a:
            v = i / a
        elif i < a + d:
            v = 1 - (1 - sustain) * (i - a) / d
        elif i < h:
            v = sustain
        else:
            v = sustain * max(0.0, 1 - (i - h) / r) if r else 0.0
        out.append(v)
    return out


def lowpass(xs, cutoff):
    """One-pole low-pass; cutoff in Hz, a single value or a list per sample."""
    out, y = [], 0.0
    if isinstance(cutoff, (int, float)):
        k = 1 - math.exp(-TWO_PI * cutoff / RATE)
        for x in xs:
            y += k * (x - y)
            out.append(y)
    else:
        for x, c in zip(xs, cutoff):
            y += (1 - math.exp(-TWO_PI * c / RATE)) * (x - y)
            out.append(y)
    return out


def highpass(xs, cutoff):
    lows = lowpass(xs, cutoff)
    return [x - l for x, l in zip(xs, lows)]


def oscillator(kind, freq, n, detune=0.0, vibrato=0.0, vib_rate=5.5, phase=0.0):
    """Naive waveforms, softened later by the instruments' filters: the slight grit is wanted."""
    out = []
    ph = phase
    f0 = freq * 2 ** (detune / 1200)
    for i in range(n):
        f = f0
        if vibrato:
            f *= 2 ** (vibrato * math.sin(TWO_PI * vib_rate * i / RATE) / 1200)
        ph += f / RATE
        ph -= int(ph)
        if kind == "saw":
            out.append(2 * ph - 1)
        elif kind == "square":
            out.append(1.0 if ph < 0.5 else -1.0)
        elif kind == "pulse":
            out.append(1.5 if ph < 0.25 else -0.5)
        elif kind == "triangle":
            out.append(4 * abs(ph - 0.5) - 1)
        else:
            out.append(math.sin(TWO_PI * ph))
    return out


def times(a, b, gain=1.0):
    return [x * y * gain for x, y in zip(a, b)]


def add_into(dst, src, gain=1.0):
    for i, v in enumerate(src):
        dst[i] += v * gain


# --- instruments --------------------------------------------------------------------------------

_cache = {}


def cached(fn):
    def wrapper(*args):
        key = (fn.__name__,) + args
        if key not in _cache:
            _cache[key] = fn(*args)
        return _cache[key]
    return wrapper


@cached
def lead(note, hold, tone):
    """A square or pulse lead with vibrato and a short release."""
    n = samples(hold + 0.12)
    kind = "pulse" if tone == "pulse" else "square"
    osc = oscillator(kind, midi_hz(note), n, vibrato=12 if hold > 0.3 else 0)
    env = envelope(n, 0.008, 0.08, 0.7, 0.1, hold)
    return times(lowpass(osc, 3200), env, 0.22)


@cached
def pluck(note, hold, bright):
    """A plucked string: a burst of noise through a tuned delay line."""
    period = RATE / midi_hz(note)
    size = max(2, int(period))
    frac = period - size
    rng = random.Random(note)
    line = [rng.uniform(-1, 1) for _ in range(size + 1)]
    n = samples(hold + 0.3)
    out, idx = [], 0
    damp = 0.5 if bright else 0.46
    for i in range(n):
        a = line[idx % (size + 1)]
        b = line[(idx + 1) % (size + 1)]
        v = a + frac * (b - a)
        out.append(v)
        line[idx % (size + 1)] = (a + b) * damp * 0.996
        idx += 1
    env = envelope(n, 0.001, 0.0, 1.0, 0.25, hold)
    return times(out, env, 0.35)


@cached
def bass(note, hold, tone):
    n = samples(hold + 0.06)
    osc = oscillator("saw" if tone == "saw" else "square", midi_hz(note), n)
    sub = oscillator("sine", midi_hz(note - 12), n)
    env = envelope(n, 0.004, 0.12, 0.75, 0.05, hold)
    sweep = [180 + 1400 * math.exp(-i / samples(0.08)) for i in range(n)]
    mixed = [a * 0.7 + b * 0.5 for a, b in zip(lowpass(osc, sweep), sub)]
    return times(mixed, env, 0.5)


@cached
def pad(notes, hold):
    """A soft chord: two detuned saws per note, slow attack, well filtered."""
    n = samples(hold + 0.6)
    total = [0.0] * n
    for note in notes:
        for det in (-7, 7):
            add_into(total, oscillator("saw", midi_hz(note), n, detune=det, phase=(note * 0.37) % 1))
    env = envelope(n, 0.35, 0.3, 0.8, 0.6, hold)
    return times(lowpass(lowpass(total, 1100), 1800), env, 0.06)


@cached
def bell(note, hold):
    """A bright bell: inharmonic partials that die away at different speeds."""
    n = samples(hold + 0.8)
    f = midi_hz(note)
    out = [0.0] * n
    for ratio, amp, decay in ((1.0, 1.0, 0.9), (2.0, 0.5, 0.5), (2.76, 0.35, 0.35), (5.4, 0.2, 0.15), (8.93, 0.1, 0.08)):
        k = TWO_PI * f * ratio / RATE
        for i in range(n):
            out[i] += amp * math.sin(k * i) * math.exp(-i / (decay * RATE))
    return times(out, envelope(n, 0.002, 0, 1, 0.05, hold + 0.75), 0.18)


@cached
def kick(weight):
    n = samples(0.35)
    out, ph = [], 0.0
    for i in range(n):
        t = i / RATE
        f = 45 + 120 * math.exp(-t / 0.035)
        ph += f / RATE
        out.append(math.sin(TWO_PI * ph) * math.exp(-t / (0.12 + 0.05 * weight)))
    click = [random.Random(1).uniform(-1, 1) * math.exp(-i / 60) for i in range(n)]
    return [0.9 * a + 0.15 * b for a, b in zip(out, click)]


@cached
def snare(tone):
    n = samples(0.25)
    rng = random.Random(2)
    noise = highpass([rng.uniform(-1, 1) for _ in range(n)], 900)
    body = oscillator("sine", 190, n)
    out = []
    for i in range(n):
        t = i / RATE
        out.append(0.55 * noise[i] * math.exp(-t / 0.07) + 0.4 * tone * body[i] * math.exp(-t / 0.04))
    return out


@cached
def hat(open_):
    n = samples(0.3 if open_ else 0.06)
    rng = random.Random(3)
    noise = highpass(highpass([rng.uniform(-1, 1) for _ in range(n)], 5000), 5000)
    decay = 0.09 if open_ else 0.018
    return [0.28 * x * math.exp(-i / (decay * RATE)) for i, x in enumerate(noise)]


@cached
def crash():
    n = samples(1.6)
    rng = random.Random(4)
    noise = highpass([rng.uniform(-1, 1) for _ in range(n)], 3000)
    return [0.22 * x * math.exp(-i / (0.5 * RATE)) for i, x in enumerate(noise)]


# --- mixing -------------------------------------------------------------------------------------

class Mix:
    def __init__(self, seconds, loop):
        self.n = samples(seconds)
        self.loop = loop
        self.buf = [0.0] * self.n

    def add(self, at_seconds, sound, gain=1.0):
        start = samples(at_seconds)
        pos = 0
        while pos < len(sound):
            if start >= self.n:
                if not self.loop:
                    return
                start -= self.n
            take = min(len(sound) - pos, self.n - start)
            part = sound[pos:pos + take]
            if gain != 1.0:
                part = [v * gain for v in part]
            self.buf[start:start + take] = map(operator.add, self.buf[start:start + take], part)
            pos += take
            start += take

    def echo(self, delay, feedback, wet):
        """A feedback delay; a loop is run round twice so its start already hears its end."""
        d = samples(delay)
        src = self.buf * 2 if self.loop else self.buf + [0.0] * samples(delay * 6)
        line = [0.0] * len(src)
        for i in range(d, len(src)):
            line[i] = src[i - d] + feedback * line[i - d]
        if self.loop:
            wet_part = line[self.n:]
        else:
            wet_part = line[:len(self.buf)]
        self.buf = [a + wet * b for a, b in zip(self.buf, wet_part)]

    def finish(self, peak=0.89, fade=0.0):
        """Without its DC offset, gently saturated, then scaled so the loudest sample reaches peak."""
        mean = sum(self.buf) / max(1, len(self.buf))
        out = [math.tanh(1.3 * (v - mean)) for v in self.buf]
        top = max(1e-9, max(abs(v) for v in out))
        out = [v * peak / top for v in out]
        if fade:
            m = samples(fade)
            for i in range(m):
                out[-m + i] *= 1 - i / m
        return out


def write_wav(path, data):
    pcm = array.array("h", (max(-32767, min(32767, int(round(v * 32767)))) for v in data))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())
