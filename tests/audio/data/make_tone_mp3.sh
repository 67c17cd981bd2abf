#!/usr/bin/env bash
# Makes tone_mono.mp3: a 440 Hz sine, 22050 Hz mono, 0.5 s, at about half of full scale,
# encoded with LAME (Debian package `lame`) at 32 kbit/s.
set -euo pipefail
cd "$(dirname "$0")"
python3 - <<'PY'
import math, struct, wave
with wave.open("/tmp/tone_mono_for_mp3.wav", "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(22050)
    w.writeframes(b"".join(struct.pack("<h", int(16000 * math.sin(2 * math.pi * 440 * i / 22050)))
                           for i in range(11025)))
PY
lame --silent -b 32 -m m /tmp/tone_mono_for_mp3.wav tone_mono.mp3
rm /tmp/tone_mono_for_mp3.wav
