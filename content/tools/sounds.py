"""Writes every sound of the game under content/sounds/: the four effects as 16-bit PCM WAV, the
music, the babble and the spoken lines as Ogg Vorbis. Needs sox, espeak-ng and oggenc.
Run from anywhere: python3 content/tools/sounds.py"""
import os
import subprocess
import tempfile

import assets
import music
import sfx
import synth

CONTENT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

EFFECTS = [("snd_ting", sfx.ting), ("deathboom", sfx.deathboom), ("guncock", sfx.guncock),
           ("guncock2", sfx.guncock2)]

# (sound, espeak-ng voice, words). The host speaks: he greets the player on the title screen,
# starts the round after a difficulty is chosen, mocks a lost run and grudgingly praises a win.
VOICES = [
    ("vo_intro", "en-us+m3", "Type words, as you see!"),
    ("vo_begin", "en-us+m3", "Let the game begin!"),
    ("vo_start", "en-us+m3", "Start typing!"),
    ("vo_ganbate", "ja+m3", "がんばって!"),
    ("vo_bl1", "en-us+m3", "Better luck next time."),
    ("vo_bl2", "en-us+m3", "Better luck in your next life."),
    ("vo_messy", "en-us+m3", "Ooh. That was messy."),
    ("vo_dontloseyourhead", "en-us+m3", "Don't lose your head!"),
    ("vo_win1", "en-us+m3", "You win! Nice typing."),
    ("vo_win2", "en-us+m3", "Impossible! You survived!"),
]

# Vorbis quality: low, as the music is simple and mono; speech can go lower still.
MUSIC_QUALITY = "0"
VOICE_QUALITY = "-1"


def out_path(name, kind):
    path = os.path.join(CONTENT, assets.sound_file(name, kind))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def run(*argv):
    subprocess.run(list(argv), check=True)


def encode(wav, name, quality):
    # A fixed stream serial number keeps the files the same from one run to the next.
    run("oggenc", "-Q", "-s", "1", "-q", quality, "-o", out_path(name, "ogg"), wav)


def main():
    for name, make in EFFECTS:
        synth.write_wav(out_path(name, "wav"), make())
    with tempfile.TemporaryDirectory() as tmp:
        for song in music.songs():
            wav = os.path.join(tmp, song.name + ".wav")
            synth.write_wav(wav, music.render(song))
            encode(wav, song.name, MUSIC_QUALITY)
        wav = os.path.join(tmp, "garble.wav")
        synth.write_wav(wav, sfx.garble())
        encode(wav, "garble", MUSIC_QUALITY)
        for name, voice, words in VOICES:
            raw = os.path.join(tmp, name + "_raw.wav")
            wav = os.path.join(tmp, name + ".wav")
            run("espeak-ng", "-v", voice, "-s", "150", "-p", "38", "-w", raw, "--", words)
            # Same rate as everything else, silence trimmed to a short pad, loud but not clipped.
            run("sox", "-D", raw, "-r", str(assets.SAMPLE_RATE), "-c", "1", "-b", "16", wav,
                "silence", "1", "0.02", "0.5%", "reverse", "silence", "1", "0.02", "0.5%", "reverse",
                "highpass", "70", "norm", "-1", "pad", "0.05", "0.15")
            encode(wav, name, VOICE_QUALITY)


if __name__ == "__main__":
    main()
