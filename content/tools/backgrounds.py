"""Draws the five backgrounds."""
import math
import random

from PIL import Image, ImageDraw, ImageFilter

from paint import Canvas, darken, radial_alpha, solid, text_mask, vertical_gradient


def vignette(w, h, peak, power=2.2):
    """L picture: 0 in the middle rising to peak in the corners."""
    sw, sh = w // 8, h // 8
    small = Image.new("L", (sw, sh))
    px = small.load()
    for y in range(sh):
        for x in range(sw):
            dx = ((x + 0.5) / sw - 0.5) * 2
            dy = ((y + 0.5) / sh - 0.5) * 2
            d = min(1.0, math.sqrt(dx * dx + dy * dy) / math.sqrt(2))
            px[x, y] = round(peak * d ** power)
    return small.resize((w, h), Image.BILINEAR)


def band(w, h, y0, y1, peak, soft):
    """L picture: peak between y0 and y1, fading out over soft pixels above and below."""
    col = Image.new("L", (1, h))
    for y in range(h):
        if y < y0:
            v = max(0.0, 1 - (y0 - y) / soft)
        elif y > y1:
            v = max(0.0, 1 - (y - y1) / soft)
        else:
            v = 1.0
        col.putpixel((0, y), round(peak * v * v * (3 - 2 * v)))
    return col.resize((w, h), Image.NEAREST)


def cylinder_outline(size, cx, cy, r, angle, colour, width):
    """A large revolver cylinder drawn in lines, for decoration."""
    layer = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    d.ellipse((cx - r, cy - r, cx + r, cy + r), outline=colour, width=width)
    ring, hole = r * 0.64, r * 0.2
    for k in range(8):
        a = math.radians(45 * k + angle)
        x, y = cx + ring * math.sin(a), cy - ring * math.cos(a)
        d.ellipse((x - hole, y - hole, x + hole, y + hole), outline=colour, width=width)
        b = math.radians(45 * k + 22.5 + angle)
        x, y = cx + r * math.sin(b), cy - r * math.cos(b)
        d.ellipse((x - r * 0.16, y - r * 0.16, x + r * 0.16, y + r * 0.16), outline=colour, width=width)
    d.ellipse((cx - r * 0.2, cy - r * 0.2, cx + r * 0.2, cy + r * 0.2), outline=colour, width=width)
    return layer


def scattered_letters(size, count, seed, keep_clear):
    """Faint letters strewn over the picture, none inside the keep_clear rectangles."""
    rng = random.Random(seed)
    layer = Image.new("RGBA", size, (0, 0, 0, 0))
    placed = 0
    while placed < count:
        x, y = rng.uniform(0, size[0]), rng.uniform(0, size[1])
        if any(x0 - 40 <= x <= x1 + 40 and y0 - 40 <= y <= y1 + 40 for x0, y0, x1, y1 in keep_clear):
            continue
        px = rng.randint(24, 96)
        ch = rng.choice("abcdefghijklmnopqrstuvwxyz")
        glyph = text_mask((px * 2, px * 2), ch, px, (px, px), anchor="mm").rotate(rng.uniform(-30, 30), Image.BICUBIC)
        alpha = rng.randint(14, 34)
        tile = solid(glyph.size, (255, 150, 240, alpha), glyph)
        layer.alpha_composite(tile, (round(x - px), round(y - px)))
        placed += 1
    return layer


def title():
    """Title screen: a glow behind the centre for the logo, the lower left (menu) and the bottom
    centre (the link line) kept dark so white text reads there."""
    w, h = 1280, 768
    img = vertical_gradient(w, h, [(0, (52, 14, 70)), (0.5, (24, 7, 36)), (1, (8, 3, 12))])
    img.alpha_composite(solid((w, h), (200, 50, 170), radial_alpha(w, h, 640, 300, 700, 380, 110, 1.6)))
    rays = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(rays)
    for k in range(-6, 7):
        a0, a1 = math.radians(k * 13 - 3), math.radians(k * 13 + 3)
        d.polygon([(640, -40), (640 + 1400 * math.sin(a0), 1400 * math.cos(a0)),
                   (640 + 1400 * math.sin(a1), 1400 * math.cos(a1))], fill=(255, 170, 255, 16))
    img.alpha_composite(rays.filter(ImageFilter.GaussianBlur(6)))
    img.alpha_composite(scattered_letters((w, h), 46, 7, [(0, 420, 560, h), (380, 660, 900, h), (300, 170, 980, 470)]))
    img.alpha_composite(cylinder_outline((w, h), 1090, 560, 300, 9, (255, 90, 210, 60), 7).filter(ImageFilter.GaussianBlur(1.2)))
    img.alpha_composite(cylinder_outline((w, h), 150, 130, 150, 30, (255, 90, 210, 40), 5).filter(ImageFilter.GaussianBlur(1.2)))
    img = darken(img, radial_alpha(w, h, 150, 640, 640, 360, 235, 0.9))
    img = darken(img, band(w, h, 720, 800, 220, 90))
    img = darken(img, vignette(w, h, 150))
    return img.convert("RGB").convert("RGBA")


def round_room():
    """The typing round: a dim stage under a spotlight, with a darker band across the middle where
    the dialogue lines are typed out."""
    w, h = 1280, 768
    img = vertical_gradient(w, h, [(0, (50, 30, 64)), (0.55, (32, 20, 44)), (0.8, (24, 14, 30)), (1, (14, 8, 18))])
    stripes = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(stripes)
    for x in range(0, w, 64):
        d.rectangle((x, 0, x + 30, 600), fill=(255, 200, 255, 9))
    d.rectangle((0, 600, w, 612), fill=(0, 0, 0, 70))
    for x in range(-200, w + 200, 110):
        d.line(((x, 612), (x + (x - 640) * 0.5, h)), fill=(0, 0, 0, 40), width=3)
    img.alpha_composite(stripes)
    cone = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ImageDraw.Draw(cone).polygon([(560, -10), (720, -10), (1010, h), (270, h)], fill=(255, 230, 255, 26))
    img.alpha_composite(cone.filter(ImageFilter.GaussianBlur(30)))
    img.alpha_composite(solid((w, h), (255, 230, 255), radial_alpha(w, h, 640, 690, 420, 80, 30, 1.2)))
    img = darken(img, band(w, h, 330, 452, 165, 40))
    img = darken(img, vignette(w, h, 170))
    return img.convert("RGB").convert("RGBA")


def filter_overlay():
    """Laid over the whole result screen: faint scanlines and darker corners, mostly clear."""
    w, h = 1280, 768
    mask = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(mask)
    for y in range(0, h, 4):
        d.line(((0, y), (w, y)), fill=46)
        d.line(((0, y + 1), (w, y + 1)), fill=18)
    corners = vignette(w, h, 110, 3.0)
    mask = Image.composite(corners, mask, corners.point(lambda v: 255 if v > 46 else 0))
    return solid((w, h), (0, 0, 0), mask)


def end_card():
    """The unused end room: dark, with the title's cylinder and a closing line."""
    w, h = 640, 480
    img = vertical_gradient(w, h, [(0, (40, 12, 54)), (1, (8, 3, 12))])
    img.alpha_composite(cylinder_outline((w, h), 320, 220, 150, 0, (255, 90, 210, 70), 5))
    img.alpha_composite(solid((w, h), (255, 255, 255), text_mask((w, h), "THE END", 48, (320, 420), anchor="ms")))
    img = darken(img, vignette(w, h, 150))
    return img.convert("RGB").convert("RGBA")


def menu_panel():
    """An unused menu backdrop: a dark panel with a bright rim."""
    w, h = 640, 480
    c = Canvas(w, h, k=2, fill=(14, 6, 20, 255))
    c.rect(8, 8, w - 8, h - 8, (255, 0, 255, 255))
    c.rect(12, 12, w - 12, h - 12, (28, 10, 36, 255))
    for y in range(40, h - 20, 32):
        c.rect(20, y, w - 20, y + 1, (80, 30, 90, 255))
    return c.result()


def draw_all():
    return {
        "back_filter": filter_overlay(),
        "back_1": end_card(),
        "menu_back": menu_panel(),
        "back2": title(),
        "back3": round_room(),
    }
