"""Draws every sprite frame of the game, each a PNG of the sprite's full size."""
import math
import random

from PIL import Image, ImageDraw, ImageFilter

import assets
from paint import Canvas, font, ink_box, radial_alpha, rotate_point, solid, text_mask

WHITE = (255, 255, 255, 255)
INK = (22, 16, 26, 255)


# --- glyph sprites ------------------------------------------------------------------------------

ALPHABET = "abcdefghijklmnopqrstuvwxyz0123456789_"


def glyph_frame(ch, px, baseline, size=32):
    """One white glyph, centred across the cell by its ink and standing on a shared baseline so
    that a word drawn frame by frame keeps its letters in line."""
    if ch == " ":
        return Image.new("RGBA", (size, size), (0, 0, 0, 0))
    left, _, right, _ = ink_box(ch, px)
    x = round((size - (right - left)) / 2 - left)
    return solid((size, size), WHITE, text_mask((size, size), ch, px, (x, baseline)))


def alphaset():
    # 26 px letters: ascenders reach 3 px below the cell's top and descenders end 3 px above
    # its bottom, so "g" and "l" both fit and the letters share one line.
    return [glyph_frame(c, 26, 23) for c in ALPHABET]


def numbers():
    # Digits have no descenders, so they can be larger and centred in the cell.
    return [glyph_frame(c, 31, 27) for c in "0123456789:"]


# --- revolver cylinder --------------------------------------------------------------------------

CYL_R = 60          # outer radius
CHAMBER_RING = 39   # distance of each chamber's centre from the axis
CHAMBER_R = 12      # radius of a chamber's mouth


def chamber_centre(k, cx=64, cy=64):
    """Chamber k sits 45 degrees after chamber k-1, chamber 0 at twelve o'clock."""
    a = math.radians(45 * k)
    return cx + CHAMBER_RING * math.sin(a), cy - CHAMBER_RING * math.cos(a)


def cylinder():
    c = Canvas(128, 128)
    c.circle(64, 64, CYL_R, (120, 124, 136, 255))
    # Flutes between the chambers, cut out of the rim.
    for k in range(8):
        a = math.radians(45 * k + 22.5)
        c.circle(64 + 64 * math.sin(a), 64 - 64 * math.cos(a), 10, (0, 0, 0, 0))
    body = c.img.getchannel("A")
    # Light from the upper left: a bright sheen there, shade toward the lower right.
    big = c.img.size
    k = c.k
    light = solid(big, (255, 255, 255), radial_alpha(big[0], big[1], 40 * k, 36 * k, 80 * k, 80 * k, 120, 1.6))
    shade = solid(big, (10, 10, 20), radial_alpha(big[0], big[1], 96 * k, 100 * k, 90 * k, 90 * k, 150, 1.4))
    for layer in (light, shade):
        layer.putalpha(Image.composite(layer.getchannel("A"), Image.new("L", big, 0), body))
        c.paste_image(layer)
    # Chamber mouths: a bright bevel, a dark bore, and a shadow inside its upper edge.
    for k8 in range(8):
        x, y = chamber_centre(k8)
        c.circle(x, y, CHAMBER_R + 2, (205, 210, 222, 255))
        c.circle(x + 0.6, y + 0.8, CHAMBER_R + 0.5, (70, 72, 82, 255))
        c.circle(x, y, CHAMBER_R - 0.5, (14, 14, 20, 255))
        c.circle(x + 1.5, y + 2, CHAMBER_R - 4, (30, 30, 38, 255))
    # Centre pin and ratchet.
    c.circle(64, 64, 13, (90, 94, 106, 255))
    for k8 in range(8):
        pts = [rotate_point(64 + dx, 64 + dy, 64, 64, 45 * k8) for dx, dy in ((-4, -10), (4, -10), (0, -15))]
        c.poly(pts, (90, 94, 106, 255))
    c.circle(64, 64, 9, (160, 166, 178, 255))
    c.circle(64, 64, 5, (50, 52, 60, 255))
    c.circle(63, 63, 2, (200, 204, 214, 255))
    c.outlined(INK, 1.5)
    return c.result()


def cartridge():
    """The base of one round, in the twelve o'clock chamber only."""
    c = Canvas(128, 128)
    x, y = chamber_centre(0)
    r = CHAMBER_R - 0.5
    c.circle(x, y, r, (130, 88, 28, 255))
    c.circle(x, y, r - 1.6, (214, 164, 64, 255))
    c.circle(x - 1.5, y - 1.5, r - 5, (236, 196, 104, 255))
    c.circle(x, y, 4.2, (110, 96, 84, 255))
    c.circle(x, y, 3.2, (222, 210, 196, 255))
    c.ellipse(x - 4, y - 5, 3, 1.6, (255, 246, 220, 200))
    return c.result()


def pointer():
    """Marks the firing position: points down at the top chamber from just above it."""
    c = Canvas(32, 32)
    c.poly([(3, 2), (29, 2), (16, 30)], INK)
    c.poly([(6, 4.5), (26, 4.5), (16, 25.5)], (255, 54, 96, 255))
    c.poly([(8, 5.5), (16, 5.5), (15, 16)], (255, 150, 176, 255))
    return c.result()


# --- head and gun -------------------------------------------------------------------------------

SKIN = (232, 180, 142, 255)
SKIN_SHADE = (198, 142, 108, 255)
HAIR = (54, 38, 34, 255)
SHIRT = (64, 52, 92, 255)


def head():
    """Head and shoulders in profile facing right; the temple is at (240, 428)."""
    c = Canvas(422, 768, k=2)
    # Shoulders and collar.
    c.poly([(6, 768), (14, 700), (48, 652), (130, 620), (300, 620), (376, 650), (408, 700), (416, 768)], SHIRT)
    c.poly([(150, 622), (214, 612), (250, 700), (206, 700)], (226, 226, 236, 255))
    c.poly([(320, 624), (260, 612), (250, 700), (290, 700)], (226, 226, 236, 255))
    c.poly([(230, 640), (270, 640), (262, 768), (238, 768)], (180, 40, 70, 255))
    # Neck, in shade under the jaw.
    c.poly([(170, 500), (300, 520), (312, 640), (252, 690), (166, 636)], SKIN_SHADE)
    # Skull: the back of the head is an arc, the face a profile line down the right side.
    cx, cy, rx, ry = 226, 405, 142, 158
    back = [(cx + rx * math.cos(math.radians(a)), cy + ry * math.sin(math.radians(a)))
            for a in range(-62, -240, -4)]
    face = [(182, 560), (230, 592), (300, 600), (340, 588), (358, 572), (368, 548), (374, 534),
            (363, 523), (376, 508), (370, 493), (382, 487), (404, 470), (393, 447), (377, 418),
            (373, 396), (365, 372), (356, 330), (332, 292)]
    c.poly(back + face, SKIN)
    # Cheek shade and ear.
    c.ellipse(186, 448, 22, 36, SKIN_SHADE)
    c.ellipse(190, 448, 12, 24, (176, 120, 92, 255))
    c.ellipse(194, 448, 8, 18, SKIN_SHADE)
    # Hair over the top and back, with a short sideburn above the ear.
    hair = [(cx + (rx + 6) * math.cos(math.radians(a)), cy + (ry + 6) * math.sin(math.radians(a)))
            for a in range(-50, -212, -4)]
    hair += [(100, 488), (132, 470), (150, 420), (176, 404), (206, 404), (214, 432), (226, 430),
             (236, 380), (280, 344), (330, 330), (366, 336)]
    c.poly(hair, HAIR)
    c.poly([(150, 320), (250, 286), (330, 300), (260, 306)], (84, 62, 54, 255))
    # Eye looking ahead, brow raised in worry, a bead of sweat.
    c.poly([(318, 412), (352, 402), (358, 418), (326, 424)], (248, 248, 252, 255))
    c.ellipse(345, 412, 7, 8, (40, 60, 110, 255))
    c.circle(347, 412, 3.5, (10, 10, 16, 255))
    c.line([(308, 388), (336, 372), (364, 378)], HAIR, 7)
    c.line([(318, 430), (348, 430)], SKIN_SHADE, 3)
    c.line([(360, 540), (346, 536)], (150, 70, 70, 255), 3)
    c.ellipse(300, 352, 5, 8, (200, 230, 255, 230))
    c.poly([(295, 350), (305, 350), (300, 336)], (200, 230, 255, 230))
    c.ellipse(298, 351, 1.5, 3, (255, 255, 255, 255))
    c.outlined(INK, 3.5)
    return c.result()


def gun():
    """A hand holding a revolver to the head from behind it: the muzzle is at (515, 24) and
    everything stays inside the part of the sprite that shows on screen (x 200-640, y 0-228)."""
    c = Canvas(640, 480, k=2)
    mx, my, tilt, scale = 515, 24, math.radians(12), 1.4
    ux, uy = -math.cos(tilt), math.sin(tilt)   # along the gun, from the muzzle back
    vx, vy = uy, -ux                           # across the gun, toward the grip

    def at(a, p):
        a, p = a * scale, p * scale
        return (mx + a * ux + p * vx, my + a * uy + p * vy)

    def shape(pts, colour):
        c.poly([at(a, p) for a, p in pts], colour)

    def bar(pts, colour, width):
        c.line([at(a, p) for a, p in pts], colour, width * scale)

    steel, light, dark = (70, 74, 86, 255), (150, 156, 170, 255), (34, 36, 44, 255)
    hand, crease = (226, 170, 132, 255), (180, 126, 96, 255)
    # Sleeve reaching up from the bottom edge to the wrist.
    c.poly([at(150, 70), at(196, 60), (300, 236), (200, 236)], (46, 38, 60, 255))
    c.poly([at(146, 76), at(198, 64), at(204, 78), at(152, 92)], (180, 40, 70, 255))
    # Grip, slanting back from the frame.
    shape([(118, 8), (150, 4), (184, 80), (170, 96), (150, 90)], (112, 68, 38, 255))
    # Frame, barrel with its rib and sight, ejector housing.
    shape([(60, -12), (140, -14), (148, 6), (132, 26), (70, 24)], steel)
    shape([(0, -9), (70, -11), (70, 9), (0, 8)], steel)
    shape([(0, -9), (70, -11), (70, -5), (0, -4)], light)
    shape([(3, -9), (12, -9), (10, -15), (5, -15)], dark)
    shape([(10, 8), (66, 9), (66, 16), (12, 15)], dark)
    shape([(-1, -9), (2, -9), (2, 8), (-1, 8)], (20, 20, 26, 255))
    # Cylinder with flutes.
    shape([(72, -20), (118, -20), (122, -12), (122, 16), (118, 24), (72, 24), (68, 16), (68, -12)], steel)
    shape([(74, -17), (116, -17), (116, -11), (74, -11)], light)
    for a in (80, 96, 110):
        shape([(a, -8), (a + 5, -8), (a + 5, 14), (a, 14)], dark)
    # Hammer spur, cocked.
    shape([(132, -12), (148, -28), (160, -26), (150, -8)], steel)
    # Trigger guard.
    bar([(90, 24), (94, 40), (112, 44), (126, 30)], steel, 3.5)
    # Hand: the back of the fist over the grip, three fingers wrapped round its front, the
    # index finger curled to the trigger and the thumb along the frame.
    shape([(128, 10), (158, 6), (188, 56), (184, 84), (160, 92), (140, 60)], hand)
    for p in (38, 54, 70):
        front = 112 + (p - 30) * 0.38
        shape([(front, p - 7), (front + 34, p - 8), (front + 36, p + 7), (front + 2, p + 8)], hand)
        bar([(front + 14, p + 1), (front + 26, p + 1)], crease, 1.2)
    bar([(132, 26), (106, 24), (100, 32)], hand, 8)
    bar([(152, -2), (120, -2)], hand, 9)
    c.outlined(INK, 2.5)
    return c.result()


# --- sign, spark, logo, confetti ----------------------------------------------------------------

def sign():
    """A wooden board hanging on two ropes from the top edge."""
    c = Canvas(264, 186)
    rope = (150, 120, 80, 255)
    c.line([(44, 0), (44, 40)], INK, 6)
    c.line([(220, 0), (220, 40)], INK, 6)
    c.line([(44, 0), (44, 40)], rope, 3.5)
    c.line([(220, 0), (220, 40)], rope, 3.5)
    c.rect(6, 34, 258, 182, INK)
    c.rect(9, 37, 255, 179, (92, 56, 34, 255))
    rng = random.Random(3)
    for i, y in enumerate(range(40, 176, 34)):
        tone = (126 + 8 * (i % 2), 80 + 6 * (i % 2), 46, 255)
        c.rect(12, y, 252, y + 31, tone)
        for _ in range(6):
            gx = rng.uniform(18, 190)
            gy = y + rng.uniform(6, 25)
            c.line([(gx, gy), (gx + rng.uniform(20, 60), gy + rng.uniform(-3, 3))], (104, 64, 36, 255), 1.2)
    for x, y in ((44, 46), (220, 46), (22, 168), (242, 168)):
        c.circle(x, y, 5, INK)
        c.circle(x, y, 3.5, (190, 190, 200, 255))
    return c.result()


def spark():
    img = Image.new("RGBA", (16, 16), (255, 255, 255, 0))
    px = img.load()
    for y in range(16):
        for x in range(16):
            d = math.hypot(x + 0.5 - 8, y + 0.5 - 8) / 8
            a = max(0.0, 1 - d) ** 1.8
            px[x, y] = (255, 255, 255, round(255 * min(1.0, a * 1.25)))
    return img


def logo():
    """The title in white on a dark rim, slanted a little; the game tints it."""
    w, h = 808, 259
    k = 2
    big = (w * k, h * k)
    shear = 0.16
    # (text, widest it may be, baseline)
    lines = [("TYPE WORDS", 736, 118), ("AS YOU SEE", 560, 222)]
    mask = Image.new("L", big, 0)
    for text, widest, base in lines:
        px = 160
        while True:
            f = font(px * k)
            l, t, r, _ = f.getbbox(text, anchor="ls")
            if (r - l) + shear * -t <= widest * k:
                break
            px -= 1
        ImageDraw.Draw(mask).text(((big[0] - (r - l)) / 2 - l, base * k), text, fill=255, font=f, anchor="ls")
    mask = mask.transform(big, Image.AFFINE, (1, shear, -shear * big[1] / 2, 0, 1, 0), Image.BICUBIC)
    rim = mask.filter(ImageFilter.MaxFilter(13))
    shadow = Image.new("L", big, 0)
    shadow.paste(rim, (10, 12))
    img = solid(big, (0, 0, 0, 150), shadow.filter(ImageFilter.GaussianBlur(6)))
    img = Image.alpha_composite(img, solid(big, INK, rim))
    img = Image.alpha_composite(img, solid(big, WHITE, mask))
    return img.convert("RGBa").resize((w, h), Image.BOX).convert("RGBA")


def confetti():
    shapes = []
    for n in range(6):
        c = Canvas(32, 32)
        if n == 0:
            c.poly([rotate_point(x, y, 16, 16, 20) for x, y in ((11, 4), (21, 4), (21, 28), (11, 28))], WHITE)
        elif n == 1:
            c.circle(16, 16, 9, WHITE)
        elif n == 2:
            c.poly([(16, 4), (28, 26), (4, 26)], WHITE)
        elif n == 3:
            pts = []
            for i in range(10):
                r = 13 if i % 2 == 0 else 5.5
                a = math.radians(36 * i)
                pts.append((16 + r * math.sin(a), 17 - r * math.cos(a)))
            c.poly(pts, WHITE)
        elif n == 4:
            pts = [(4 + 24 * t / 40, 16 + 8 * math.sin(t / 40 * 2 * math.pi * 1.5)) for t in range(41)]
            c.line(pts, WHITE, 5)
        else:
            c.poly([(16, 3), (26, 16), (16, 29), (6, 16)], WHITE)
        shapes.append(c.result())
    return shapes


# --- all of them --------------------------------------------------------------------------------

def draw_all(backgrounds):
    """Returns {sprite name: [frames]}; the sprites the game never draws copy their neighbours."""
    rev = [cylinder(), cartridge()]
    board = sign()
    filt = backgrounds["back_filter"]
    frames = {
        "spr_logo": [logo()],
        "spr_confet": confetti(),
        "spr_mnuspark": [spark()],
        "spr_revolver": rev,
        "spr_num": numbers(),
        "spr_point": [pointer()],
        "spr_alphaset": alphaset(),
        "spr_filter": [filt.crop((0, 0, 32, 32))],
        "spr_rev": rev,
        "spr_gun": [gun()],
        "spr_head": [head()],
        "spr_sign": [board],
        "spr_sign2": [board],
        "filter": [filt],
    }
    for name, count, w, h, _, _ in assets.SPRITES:
        got = frames[name]
        assert len(got) == count, name
        assert all(f.size == (w, h) for f in got), name
    return frames
