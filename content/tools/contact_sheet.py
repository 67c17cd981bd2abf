"""One picture showing every picture asset, plus the three screens put together the way the game
draws them, so the pieces can be judged in place."""
import math

from PIL import Image, ImageDraw

from paint import font, solid

SHEET_BG = (22, 20, 30, 255)
LABEL = (170, 170, 190)


class TextDrawer:
    """Draws text from a glyph page and table the way the runner will: each glyph's image with its
    top at the pen's y and its left edge at pen x + offset, then the pen moves by shift."""

    def __init__(self, page, table):
        self.page, self.table = page, table
        self.glyphs = {g["char"]: g for g in table["glyphs"]}

    def width(self, text):
        return sum(self.glyphs[ord(c)]["shift"] for c in text if ord(c) in self.glyphs)

    def draw(self, img, x, y, text, colour=(255, 255, 255), alpha=1.0, halign=0, valign=0):
        x -= self.width(text) * halign / 2
        y -= self.table["line_height"] * valign / 2
        for c in text:
            g = self.glyphs.get(ord(c))
            if g is None:
                continue
            part = self.page.crop((g["x"], g["y"], g["x"] + g["w"], g["y"] + g["h"]))
            tinted = solid(part.size, colour, part.getchannel("A").point(lambda v: round(v * alpha)))
            img.alpha_composite(tinted, (round(x + g["offset"]), round(y)))
            x += g["shift"]

    def glow(self, img, x, y, text, colour=(255, 255, 255), **align):
        """The game's glowing text: four faint copies two pixels off, then the text."""
        for dx, dy in ((-2, -2), (2, -2), (-2, 2), (2, 2)):
            self.draw(img, x + dx, y + dy, text, colour, 0.2, **align)
        self.draw(img, x, y, text, colour, 1.0, **align)


def tinted(frame, colour):
    """The runner's blend colour: each channel times the colour's."""
    r, g, b, a = frame.split()
    r = r.point(lambda v: v * colour[0] // 255)
    g = g.point(lambda v: v * colour[1] // 255)
    b = b.point(lambda v: v * colour[2] // 255)
    return Image.merge("RGBA", (r, g, b, a))


def put(img, frame, x, y, origin, angle=0.0):
    """draw_sprite_ext: the frame's origin lands on (x, y), turned counter-clockwise by angle."""
    if angle:
        big = Image.new("RGBA", (frame.width * 2, frame.height * 2), (0, 0, 0, 0))
        big.paste(frame, (frame.width - origin[0], frame.height - origin[1]))
        frame = big.rotate(angle, Image.BICUBIC, center=(frame.width, frame.height))
        origin = (frame.width // 2, frame.height // 2)
    layer = Image.new("RGBA", img.size, (0, 0, 0, 0))
    layer.paste(frame, (round(x - origin[0]), round(y - origin[1])))
    img.alpha_composite(layer)


def title_screen(bg, spr, text):
    img = bg["back2"].copy()
    put(img, spr["spr_logo"][0], 640, 300, (404, 129))
    for i, row in enumerate(["START", "OPTIONS", "CREDITS", "EXIT"]):
        offset = 32 if i == 1 else 0
        text["font_main"].glow(img, 64 + offset, 472 + 32 * i, row, valign=1)
    ImageDraw.Draw(img).line((0, 488 + 32, 320, 488 + 32), fill=(255, 255, 255), width=1)
    for k, col in enumerate(((255, 0, 0), (255, 255, 0), (255, 0, 255), (0, 128, 0), (0, 0, 255))):
        for j in range(6):
            put(img, tinted(spr["spr_mnuspark"][0], col), 200 + 150 * k + 23 * j, 360 + 9 * ((k * 7 + j * 3) % 7), (8, 8))
    text["font_main"].glow(img, 640, 768 - 32, "A small typing game made for Linux", halign=1, valign=1)
    return img


def round_screen(bg, spr, text):
    img = bg["back3"].copy()
    put(img, spr["spr_head"][0], 286, 520, (211, 384))
    put(img, spr["spr_gun"][0], 120, 780, (320, 240))
    put(img, spr["spr_sign2"][0], 640, 238, (132, 93))
    word, typed, sep = "lychee", 2, 128
    d = ImageDraw.Draw(img)
    d.rectangle((640 - sep, 256, 640 + sep, 284), fill=(24, 0, 28))
    d.rectangle((640 - sep, 192, 640 + sep, 256), fill=(69, 0, 73))
    for i in range(4):
        d.rectangle((640 - sep - i, 192 - i, 640 + sep + i, 284 + i), outline=(255, 0, 255))
    x = 640 - len(word) * 16 + 16
    for i, c in enumerate(word):
        colour = (0, 255, 0) if i < typed else (255, 255, 255)
        put(img, tinted(spr["spr_alphaset"][ord(c) - ord("a")], colour), x, 224, (16, 16))
        x += 32
    x1 = 640 - sep + 16
    d.rectangle((x1, 264, x1 + 0.4 * (2 * sep - 32), 276), fill=(255, 255, 0))
    put(img, spr["spr_rev"][0], 640, 80, (64, 64), angle=20)
    for chamber in (0, 3, 5):
        put(img, spr["spr_rev"][1], 640, 80, (64, 64), angle=20 + 45 * chamber)
    put(img, spr["spr_point"][0], 640, 16, (16, 16))
    text["font_main"].glow(img, 640, 384 - 20, "TYPE WORDS AS YOU SEE", halign=1)
    text["font_main"].glow(img, 640, 384, "WHEN YOU MAKE MISTAKE I PULL TRIGGER!", halign=1)
    return img


def result_screen(bg, spr, text):
    img = Image.new("RGBA", (1280, 768), (255, 40, 40, 255))
    d = ImageDraw.Draw(img)
    for i in range(40):
        x, y = 315 + i * 24, 564 + 30 * math.sin(i)
        d.ellipse((x - 90, y - 90, x + 90, y + 90), fill=(40, 40, 255))
    for i in range(40):
        x, y = 315 + i * 24, 564 + 30 * math.sin(i)
        d.ellipse((x - 20, y - 20, x + 20, y + 20), fill=(128, 0, 0))
    big = text["font_big"]
    for label, y in (("SPACE - Try again", 192), ("ESC - Give Up", 256), ("You Win!", 480)):
        for dx, dy in ((-4, -4), (-4, 4), (4, -4), (4, 4)):
            big.glow(img, 640 + dx, y + dy, label, (255, 40, 40), halign=1, valign=1)
        big.glow(img, 640, y, label, halign=1, valign=1)
    big.glow(img, 320, 640, "Your Score: 80%", halign=1, valign=1)
    big.glow(img, 960, 640, "Your Grade: A++", halign=1, valign=1)
    img.alpha_composite(bg["back_filter"])
    return img


def labelled(img, x, y, text, thing):
    ImageDraw.Draw(img).text((x, y), text, fill=LABEL, font=font(13))
    img.alpha_composite(thing, (x, y + 18))
    return thing.height + 18


def checker(w, h):
    """Sprites are shown on a dark checker so their transparent parts are visible."""
    img = Image.new("RGBA", (w, h), (40, 38, 52, 255))
    d = ImageDraw.Draw(img)
    for y in range(0, h, 8):
        for x in range((y // 8) % 2 * 8, w, 16):
            d.rectangle((x, y, x + 7, y + 7), fill=(50, 48, 64, 255))
    return img


def on_checker(frame, scale=1):
    if scale != 1:
        frame = frame.resize((round(frame.width * scale), round(frame.height * scale)), Image.LANCZOS)
    base = checker(frame.width, frame.height)
    base.alpha_composite(frame)
    return base


def build(bg, spr, fnt):
    text = {name: TextDrawer(page, table) for name, (page, table) in fnt.items()}
    sheet = Image.new("RGBA", (1600, 3000), SHEET_BG)
    y = 10
    # Glyph-like sprites, twice their size so the shapes can be judged.
    for name, first, last in (("spr_alphaset", 0, 22), ("spr_alphaset", 22, 37), ("spr_num", 0, 11), ("spr_confet", 0, 6)):
        label = "%s frames %d-%d (2x)" % (name, first, last - 1)
        y += labelled(sheet, 10, y, label, _strip(spr[name][first:last], 2)) + 10
    y = _row(sheet, y, [("spr_rev 0", on_checker(spr["spr_rev"][0])),
                        ("spr_rev 1", on_checker(spr["spr_rev"][1])),
                        ("spr_rev 0 + 1 turned x8", on_checker(_all_chambers(spr["spr_rev"]))),
                        ("spr_point", on_checker(spr["spr_point"][0])),
                        ("spr_mnuspark", on_checker(spr["spr_mnuspark"][0])),
                        ("spr_sign2", on_checker(spr["spr_sign2"][0]))])
    y = _row(sheet, y, [("spr_logo", on_checker(spr["spr_logo"][0])),
                        ("spr_head (1/2)", on_checker(spr["spr_head"][0], 0.5)),
                        ("spr_gun (1/2)", on_checker(spr["spr_gun"][0], 0.5))])
    samples = Image.new("RGBA", (760, 296), (0, 0, 0, 255))
    text["font_main"].draw(samples, 10, 10, "The quick brown fox jumps over the lazy dog. 0123456789")
    text["font_main"].glow(samples, 10, 50, "START  OPTIONS  VOLUME: ON  DIFFICULTY: TORTOISE")
    text["font_big"].draw(samples, 10, 100, "SPACE - Try again")
    text["font_big"].glow(samples, 10, 160, "Your Grade: A++++++")
    text["font_big"].draw(samples, 10, 220, "Sphinx of quartz, judge")
    y = _row(sheet, y, [("font_main page", on_checker(fnt["font_main"][0])),
                        ("font_big page", on_checker(fnt["font_big"][0])),
                        ("text drawn from the glyph tables", samples)])
    y = _row(sheet, y, [(name + (" (1/4)" if bg[name].width == 1280 else " (1/2)"),
                         on_checker(bg[name], 0.25 if bg[name].width == 1280 else 0.5))
                        for name in ("back2", "back3", "back_filter", "back_1", "menu_back")])
    screens = [title_screen(bg, spr, text), round_screen(bg, spr, text), result_screen(bg, spr, text)]
    half = [img.resize((640, 384), Image.LANCZOS) for img in screens]
    y = _row(sheet, y, [("title screen (1/2)", half[0]), ("round (1/2)", half[1])])
    y = _row(sheet, y, [("result screen, won (1/2)", half[2]),
                        ("round, left half (1/2)", screens[1].crop((0, 0, 640, 768)).resize((320, 384), Image.LANCZOS))])
    return sheet.crop((0, 0, 1600, y)).convert("RGB"), screens


def _row(sheet, y, items):
    x, tallest = 10, 0
    for label, pic in items:
        labelled(sheet, x, y, label, pic)
        x += max(pic.width, 8 * len(label)) + 20
        tallest = max(tallest, pic.height)
    return y + tallest + 18 + 14


def _strip(frames, scale):
    row = Image.new("RGBA", (len(frames) * 35 * scale, 32 * scale), SHEET_BG)
    for i, f in enumerate(frames):
        row.alpha_composite(on_checker(f, scale), (i * 35 * scale, 0))
    return row


def _all_chambers(rev):
    img = rev[0].copy()
    for k in range(8):
        img.alpha_composite(rev[1].rotate(-45 * k, Image.BICUBIC))
    return img
