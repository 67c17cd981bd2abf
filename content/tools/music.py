"""The game's music: a title loop, five round themes played one after another, a boss loop and a
win loop, composed from a few seeded rules so each piece is its own but all sound related."""
import random

import synth

SCALES = {
    "major": [0, 2, 4, 5, 7, 9, 11],
    "minor": [0, 2, 3, 5, 7, 8, 10],
    "dorian": [0, 2, 3, 5, 7, 9, 10],
    "phrygian": [0, 1, 3, 5, 7, 8, 10],
    "harmonic": [0, 2, 3, 5, 7, 8, 11],
}

# Drum patterns over the 16 sixteenths of a bar: (step, drum, gain).
DRUMS = {
    "soft": [(0, "kick", 0.7), (10, "kick", 0.5), (8, "snare", 0.35)] + [(s, "hat", 0.4) for s in range(0, 16, 4)],
    "rock": [(0, "kick", 1), (8, "kick", 1), (10, "kick", 0.7), (4, "snare", 1), (12, "snare", 1)]
            + [(s, "hat", 0.7) for s in range(0, 16, 2)],
    "four": [(s, "kick", 1) for s in (0, 4, 8, 12)] + [(4, "snare", 0.9), (12, "snare", 0.9)]
            + [(s, "open", 0.6) for s in (2, 6, 10, 14)],
    "half": [(0, "kick", 1), (7, "kick", 0.6), (8, "snare", 1)] + [(s, "hat", 0.6) for s in range(0, 16, 2)],
    "chip": [(0, "kick", 1), (6, "kick", 0.8), (8, "kick", 0.8), (4, "snare", 0.9), (12, "snare", 0.9)]
            + [(s, "hat", 0.35 + 0.2 * (s % 4 == 0)) for s in range(16)],
    "boss": [(s, "kick", 1) for s in (0, 3, 6, 8, 11, 14)] + [(4, "snare", 1), (12, "snare", 1)]
            + [(s, "hat", 0.5) for s in range(16)],
}

# Bass patterns: (step, octave up?, length in sixteenths).
BASS = {
    "held": [(0, 0, 8), (8, 0, 8)],
    "eighths": [(s, s % 4 == 2, 2) for s in range(0, 16, 2)],
    "pump": [(0, 0, 3), (3, 0, 3), (6, 0, 2), (8, 0, 3), (11, 0, 3), (14, 1, 2)],
    "gallop": [(s, 0, 1) for s in range(16) if s % 4 != 1],
}

RHYTHMS = [  # melody rhythms over two bars: (step, length) in sixteenths
    [(0, 4), (4, 2), (6, 2), (8, 6), (16, 2), (18, 2), (20, 4), (24, 8)],
    [(0, 2), (2, 2), (4, 4), (8, 2), (10, 2), (12, 4), (16, 6), (22, 2), (24, 8)],
    [(0, 6), (6, 2), (8, 4), (12, 4), (16, 3), (19, 3), (22, 2), (24, 4), (28, 4)],
    [(0, 3), (3, 3), (6, 2), (8, 8), (16, 3), (19, 3), (22, 2), (24, 8)],
]


class Song:
    def __init__(self, name, bpm, key, scale, progression, sections, seed, drums, bass, lead,
                 loop, echo=0.0):
        self.name, self.bpm, self.key, self.scale = name, bpm, key, SCALES[scale]
        self.progression, self.sections, self.seed = progression, sections, seed
        self.drums, self.bass, self.lead, self.loop, self.echo = drums, bass, lead, loop, echo
        self.step = 60.0 / bpm / 4
        self.bar = self.step * 16

    def degree(self, d, octave=0):
        """Pitch of scale degree d (any integer) above the key."""
        o, i = divmod(d, len(self.scale))
        return self.key + 12 * (o + octave) + self.scale[i]

    def chord(self, root):
        return [self.degree(root + k) for k in (0, 2, 4)]


def phrase(song, rng, first_bar):
    """Two bars of melody: a rhythm, a walk through the scale, strong beats on chord tones."""
    notes = []
    pos = rng.randint(4, 9)
    for step, length in rng.choice(RHYTHMS):
        bar = first_bar + step // 16
        root = song.progression[bar % len(song.progression)]
        pos += rng.choice([-2, -1, -1, 1, 1, 2, 0, 3, -3])
        pos = max(2, min(12, pos))
        if step % 8 == 0:
            tones = [root + k + 7 * o for k in (0, 2, 4) for o in (0, 1)]
            pos = min(tones, key=lambda t: abs(t - pos))
        notes.append((step, length, song.degree(pos, 1)))
    return notes


def render(song):
    total_bars = sum(bars for bars, _ in song.sections)
    tail = 0 if song.loop else 2.5
    mix = synth.Mix(total_bars * song.bar + tail, song.loop)
    lead_mix = synth.Mix(total_bars * song.bar + tail, song.loop)
    rng = random.Random(song.seed)
    motifs = [phrase(song, rng, 0), phrase(song, rng, 2)]
    bar = 0
    for bars, parts in song.sections:
        for b in range(bars):
            t = bar * song.bar
            root = song.progression[bar % len(song.progression)]
            chord = song.chord(root)
            if "pad" in parts:
                mix.add(t, synth.pad(tuple(n + 12 for n in chord), song.bar))
            if "drums" in parts:
                for step, drum, gain in DRUMS[song.drums]:
                    hit = {"kick": synth.kick(1), "snare": synth.snare(1.0), "hat": synth.hat(False),
                           "open": synth.hat(True)}[drum]
                    mix.add(t + step * song.step, hit, gain * 0.8)
            if "bass" in parts:
                for step, up, length in BASS[song.bass]:
                    note = chord[0] - 12 + 12 * up
                    mix.add(t + step * song.step, synth.bass(note, length * song.step * 0.9, "saw"), 0.8)
            if "arp" in parts:
                tones = chord + [chord[0] + 12, chord[1] + 12]
                for s in range(0, 16, 2 if song.bpm > 130 else 1):
                    note = tones[(s // (2 if song.bpm > 130 else 1)) % len(tones)] + 12
                    mix.add(t + s * song.step, synth.pluck(note, song.step * 1.5, True), 0.5)
            if "lead" in parts and b % 2 == 0:
                motif = motifs[(b // 2) % 2] if bars >= 4 else motifs[0]
                if b // 2 == 2 and bars >= 8:
                    motif = phrase(song, rng, bar)
                for step, length, note in motif:
                    when = t + step * song.step
                    hold = length * song.step * 0.85
                    if song.lead == "bell":
                        lead_mix.add(when, synth.bell(note, hold))
                    elif song.lead == "pluck":
                        lead_mix.add(when, synth.pluck(note, hold, True), 0.9)
                    else:
                        lead_mix.add(when, synth.lead(note, hold, song.lead))
            if "crash" in parts and b == 0:
                mix.add(t, synth.crash())
            bar += 1
    if not song.loop:
        # A closing chord and a last hit, left to ring out.
        t = bar * song.bar
        mix.add(t, synth.pad(tuple(song.chord(0)), 1.5))
        mix.add(t, synth.bass(song.key - 12, 1.2, "saw"), 0.8)
        mix.add(t, synth.crash())
        mix.add(t, synth.kick(1))
    if song.echo:
        lead_mix.echo(song.step * 3, 0.35, song.echo)
    mix.buf = [a + b for a, b in zip(mix.buf, lead_mix.buf)]
    return mix.finish(fade=0 if song.loop else 1.2)


ALL = "drums bass pad lead arp".split()


def songs():
    return [
        Song("snd_intro", 96, 57, "minor", [0, 5, 2, 6], [(4, {"pad", "arp", "bass"}), (4, {"pad", "arp", "bass", "drums", "lead"})],
             seed=11, drums="soft", bass="held", lead="bell", loop=True, echo=0.35),
        Song("snd_track1", 118, 52, "minor", [0, 0, 5, 6, 3, 4, 0, 0],
             [(4, {"drums", "bass", "pad"}), (8, {"drums", "bass", "pad", "lead", "crash"}), (4, {"pad", "arp", "bass"}),
              (8, set(ALL) | {"crash"})], seed=21, drums="rock", bass="eighths", lead="square", loop=False, echo=0.25),
        Song("snd_track2", 140, 50, "dorian", [0, 3, 0, 3, 6, 5, 3, 4],
             [(4, {"drums", "arp"}), (8, {"drums", "bass", "lead", "arp", "crash"}), (8, {"drums", "bass", "arp", "pad"}),
              (8, {"drums", "bass", "lead", "arp", "crash"})], seed=32, drums="chip", bass="gallop", lead="pulse", loop=False),
        Song("snd_track3", 92, 53, "major", [0, 5, 3, 4],
             [(4, {"pad", "bass", "drums"}), (8, {"pad", "bass", "drums", "lead", "crash"}), (4, {"pad", "arp", "lead", "bass"})],
             seed=43, drums="half", bass="pump", lead="pluck", loop=False, echo=0.3),
        Song("snd_track4", 126, 55, "harmonic", [0, 6, 5, 4],
             [(4, {"drums", "bass"}), (8, {"drums", "bass", "pad", "lead", "crash"}), (4, {"drums", "arp", "pad"}),
              (8, set(ALL) | {"crash"})], seed=54, drums="four", bass="eighths", lead="square", loop=False, echo=0.3),
        Song("snd_track5", 108, 47, "phrygian", [0, 1, 0, 6],
             [(4, {"arp", "bass"}), (8, {"arp", "bass", "drums", "lead", "crash"}), (8, {"arp", "bass", "drums", "pad", "lead"})],
             seed=65, drums="rock", bass="pump", lead="pulse", loop=False, echo=0.2),
        Song("track_boss", 164, 49, "harmonic", [0, 0, 5, 4, 0, 0, 1, 4],
             [(8, {"drums", "bass", "arp", "crash"}), (8, {"drums", "bass", "arp", "lead", "pad", "crash"})],
             seed=76, drums="boss", bass="gallop", lead="square", loop=True, echo=0.15),
        Song("track_win", 124, 48, "major", [0, 3, 4, 0, 5, 3, 4, 4],
             [(8, {"drums", "bass", "pad", "lead", "arp", "crash"})],
             seed=87, drums="rock", bass="pump", lead="bell", loop=True, echo=0.3),
    ]
