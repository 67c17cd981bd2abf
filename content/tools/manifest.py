"""Writes content/manifest.json: every asset with its index, kind, size, frames, origin and files,
in the game's index order, for the image writer and the tests. Paths are relative to content/."""
import json
import os

import assets

CONTENT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build():
    sprites = [{"index": i, "name": name, "frames": frames, "width": w, "height": h,
                "origin_x": ox, "origin_y": oy,
                "files": [assets.sprite_file(name, f) for f in range(frames)]}
               for i, (name, frames, w, h, ox, oy) in enumerate(assets.SPRITES)]
    backgrounds = [{"index": i, "name": name, "width": w, "height": h,
                    "file": assets.background_file(name)}
                   for i, (name, w, h) in enumerate(assets.BACKGROUNDS)]
    fonts = [{"index": i, "name": name, "fontname": assets.FONT_NAME, "size": size, "bold": True,
              "italic": False, "first": assets.FONT_FIRST, "last": assets.FONT_LAST,
              "antialias": 3, "charset": 0, "line_height": lh,
              "page": "fonts/%s.png" % name, "glyphs": "fonts/%s.json" % name}
             for i, (name, size, lh) in enumerate(assets.FONTS)]
    sounds, wav_index = [], 0
    for i, (name, kind, looped) in enumerate(assets.SOUNDS):
        entry = {"index": i, "name": name, "kind": kind, "streamed": kind == "ogg",
                 "file": assets.sound_file(name, kind), "stored_name": "%s.%s" % (name, kind),
                 "flags": 100 if kind == "ogg" else 101, "volume": 1.0, "group": 0,
                 "looped": looped}
        if kind == "wav":
            entry["audio_index"] = wav_index
            wav_index += 1
        sounds.append(entry)
    return {"sample_rate": assets.SAMPLE_RATE, "sprites": sprites, "backgrounds": backgrounds,
            "fonts": fonts, "sounds": sounds}


def main():
    with open(os.path.join(CONTENT, "manifest.json"), "w") as out:
        json.dump(build(), out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
