"""Rasterises the two fonts into glyph pages and glyph tables.

Every glyph image is one full line tall: the runner draws a glyph's image with its top at the
pen's y, so the baseline has to be inside the image, at the same row for every glyph. The
table gives, per character, the image's rectangle in the page, the pen advance (shift) and the
distance from the pen to the image's left edge (offset), as the font chunk stores them.
"""
import json

from PIL import Image

import assets
from paint import font, ink_box, solid, text_mask

PAD = 2


def metrics(f, line_height):
    """Baseline row: capitals centred in the line, moved only as far as needed to keep every
    character's ink inside it."""
    tops, bottoms = [], []
    for code in range(33, 127):
        _, top, _, bottom = ink_box(chr(code), f.size)
        tops.append(top)
        bottoms.append(bottom)
    cap = -ink_box("H", f.size)[1]
    baseline = round(line_height / 2 + cap / 2)
    baseline = min(baseline, line_height - max(bottoms))
    if baseline + min(tops) < 0:
        raise ValueError("glyphs taller than the line height %d" % line_height)
    return baseline


def rasterise(f, code, baseline, line_height):
    """(image, offset, shift) of one character; blanks get an empty one-pixel-wide image."""
    ch = chr(code)
    if code == 127:                      # a control character: draws nothing, does not advance
        return Image.new("RGBA", (1, line_height), (0, 0, 0, 0)), 0, 0
    shift = round(f.getlength(ch))
    if code == 32:
        return Image.new("RGBA", (1, line_height), (0, 0, 0, 0)), 0, shift
    left, _, right, _ = ink_box(ch, f.size)
    size = (right - left, line_height)
    mask = Image.new("L", size, 0)
    mask.paste(text_mask(size, ch, f.size, (-left, baseline)), (0, 0))
    return solid(size, (255, 255, 255), mask), left, shift


def build(name, size, line_height, page_width):
    f = font(round(size * 96 / 72))     # the size is in points on a 96 dpi screen
    baseline = metrics(f, line_height)
    cells = [(code,) + rasterise(f, code, baseline, line_height)
             for code in range(assets.FONT_FIRST, assets.FONT_LAST + 1)]
    # Shelf packing: left to right, a new row when the next glyph would not fit.
    placed, x, y = [], PAD, PAD
    for code, img, offset, shift in cells:
        if x + img.width + PAD > page_width:
            x, y = PAD, y + line_height + PAD
        placed.append((code, img, x, y, offset, shift))
        x += img.width + PAD
    height = y + line_height + PAD
    page = Image.new("RGBA", (page_width, height), (0, 0, 0, 0))
    glyphs = []
    for code, img, gx, gy, offset, shift in placed:
        page.paste(img, (gx, gy))
        glyphs.append({"char": code, "x": gx, "y": gy, "w": img.width, "h": img.height,
                       "shift": shift, "offset": offset})
    table = {
        "name": name,
        "fontname": assets.FONT_NAME,
        "size": size,
        "bold": True,
        "italic": False,
        "first": assets.FONT_FIRST,
        "last": assets.FONT_LAST,
        "charset": 0,
        "antialias": 3,
        "scale_x": 1.0,
        "scale_y": 1.0,
        "line_height": line_height,
        "page": "%s.png" % name,
        "page_width": page_width,
        "page_height": height,
        "glyphs": glyphs,
    }
    return page, table


PAGE_WIDTH = {"font_main": 256, "font_big": 512}


def draw_all():
    """Returns {font name: (page picture, table)}."""
    return {name: build(name, size, lh, PAGE_WIDTH[name]) for name, size, lh in assets.FONTS}


def write_table(path, table):
    with open(path, "w") as out:
        json.dump(table, out, indent=1)
        out.write("\n")
