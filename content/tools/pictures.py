"""Writes every picture of the game under content/: sprite frames, backgrounds, glyph pages and
their tables, and the contact sheet. Run from anywhere: python3 content/tools/pictures.py"""
import os
import sys

import assets
import backgrounds
import contact_sheet
import fonts
import sprites

CONTENT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def save(img, rel):
    path = os.path.join(CONTENT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)


def main():
    bg = backgrounds.draw_all()
    spr = sprites.draw_all(bg)
    fnt = fonts.draw_all()
    for name, img in bg.items():
        save(img, assets.background_file(name))
    for name, frames in spr.items():
        for i, frame in enumerate(frames):
            save(frame, assets.sprite_file(name, i))
    for name, (page, table) in fnt.items():
        save(page, "fonts/%s.png" % name)
        fonts.write_table(os.path.join(CONTENT, "fonts/%s.json" % name), table)
    sheet, screens = contact_sheet.build(bg, spr, fnt)
    save(sheet, "contact_sheet.png")
    # Full-size screens for a closer look; not part of the content.
    if len(sys.argv) > 1:
        for i, img in enumerate(screens):
            img.save(os.path.join(sys.argv[1], "screen%d.png" % i))


if __name__ == "__main__":
    main()
