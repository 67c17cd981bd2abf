"""Rasterises the runner's built-in font: the small font that text is drawn with while a game has
set no font of its own.

Writes fonts/font_builtin.png, a 256 x 128 page of white glyphs on clear, and
fonts/font_builtin.inc, its glyph table as C++ rows {x, y, width, height}, one per character
from 32 to 136 in order, which the runner compiles in beside the page. Every glyph's advance is
its width, so each rectangle spans the glyph's whole advance, and the runner draws a glyph with
its top at the pen: within a row every rectangle has the row's height and the baseline lies on
the same line of every row (BASELINE pixels below the row's top).

Characters 128 to 136 look as they do in Windows-1252, where most of them are punctuation;
129, unassigned there, is a hollow box.
"""
import os

from PIL import Image, ImageDraw, ImageFont

import assets

FIRST, LAST = 32, 136
WIDTH, HEIGHT = 256, 128
PIXELS_PER_EM = 11
BASELINE = 10
GAP = 1
# (first character, last character, top, height) of each row.
ROWS = [
    (32, 47, 2, 13),
    (48, 63, 17, 13),
    (64, 79, 32, 13),
    (80, 95, 48, 15),
    (96, 111, 65, 14),
    (112, 127, 81, 15),
    (128, 136, 104, 13),
]
HIGH = {128: "\u20ac", 129: "\u25af", 130: "\u201a", 131: "\u0192", 132: "\u201e", 133: "\u2026",
        134: "\u2020", 135: "\u2021", 136: "\u02c6"}

HERE = os.path.dirname(os.path.abspath(__file__))
FONTS = os.path.join(HERE, "..", "fonts")


def text_of(code):
    if code == 127:
        return ""  # a control character: an empty rectangle of the row's height
    return HIGH.get(code, chr(code))


def build():
    face = ImageFont.truetype(assets.FONT_FILE, PIXELS_PER_EM)
    page = Image.new("L", (WIDTH, HEIGHT), 0)
    draw = ImageDraw.Draw(page)
    rects = []
    for first, last, top, height in ROWS:
        x = GAP
        for code in range(first, last + 1):
            text = text_of(code)
            width = max(1, round(face.getlength(text))) if text else 1
            if x + width > WIDTH:
                raise ValueError("row %d-%d is wider than the page" % (first, last))
            if text:
                draw.text((x, top + BASELINE), text, fill=255, font=face, anchor="ls")
            rects.append((x, top, width, height))
            x += width + GAP
    # Ink that spills past a rectangle would show in its neighbour: clear everything outside them.
    keep = Image.new("L", (WIDTH, HEIGHT), 0)
    for x, y, w, h in rects:
        keep.paste(255, (x, y, x + w, y + h))
    page = Image.composite(page, Image.new("L", (WIDTH, HEIGHT), 0), keep)
    image = Image.new("RGBA", (WIDTH, HEIGHT), (255, 255, 255, 0))
    image.putalpha(page)
    return image, rects


def write(image, rects):
    image.save(os.path.join(FONTS, "font_builtin.png"), optimize=True)
    with open(os.path.join(FONTS, "font_builtin.inc"), "w") as out:
        out.write("// Made by content/tools/builtin_font.py: {x, y, width, height} of characters %d-%d.\n"
                  % (FIRST, LAST))
        for code, (x, y, w, h) in zip(range(FIRST, LAST + 1), rects):
            out.write("{%d, %d, %d, %d},  // %d\n" % (x, y, w, h, code))


if __name__ == "__main__":
    write(*build())
