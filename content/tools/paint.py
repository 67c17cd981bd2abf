"""Small drawing helpers shared by the picture and font generators.

Shapes are drawn hard-edged on a canvas K times larger than the target and averaged down, which
gives clean anti-aliased edges without depending on any drawing library's own smoothing. The
average is taken on premultiplied alpha so transparent pixels do not darken the edges.
"""
import math

from PIL import Image, ImageDraw, ImageFilter, ImageFont

import assets

K = 4


class Canvas:
    """An RGBA picture drawn in target-pixel coordinates at K times the size."""

    def __init__(self, w, h, k=K, fill=(0, 0, 0, 0)):
        self.w, self.h, self.k = w, h, k
        self.img = Image.new("RGBA", (w * k, h * k), fill)
        self.draw = ImageDraw.Draw(self.img)

    def _pts(self, pts):
        return [(x * self.k, y * self.k) for x, y in pts]

    def poly(self, pts, fill):
        self.draw.polygon(self._pts(pts), fill=fill)

    def ellipse(self, cx, cy, rx, ry, fill):
        k = self.k
        self.draw.ellipse(((cx - rx) * k, (cy - ry) * k, (cx + rx) * k, (cy + ry) * k), fill=fill)

    def circle(self, cx, cy, r, fill):
        self.ellipse(cx, cy, r, r, fill)

    def rect(self, x0, y0, x1, y1, fill):
        k = self.k
        self.draw.rectangle((x0 * k, y0 * k, x1 * k - 1, y1 * k - 1), fill=fill)

    def line(self, pts, fill, width):
        self.draw.line(self._pts(pts), fill=fill, width=max(1, round(width * self.k)), joint="curve")

    def paste_image(self, layer):
        """Lays a picture of the canvas's full size over it."""
        self.img = Image.alpha_composite(self.img, layer)
        self.draw = ImageDraw.Draw(self.img)

    def outlined(self, colour, width):
        """Puts a solid rim of the given width around everything drawn so far."""
        alpha = self.img.getchannel("A")
        size = 2 * round(width * self.k) + 1
        grown = alpha.filter(ImageFilter.MaxFilter(size))
        rim = Image.new("RGBA", self.img.size, colour)
        rim.putalpha(grown)
        self.img = Image.alpha_composite(rim, self.img)
        self.draw = ImageDraw.Draw(self.img)

    def result(self):
        return downsample(self.img, self.w, self.h)


def downsample(img, w, h):
    return img.convert("RGBa").resize((w, h), Image.BOX).convert("RGBA")


def font(px):
    return ImageFont.truetype(assets.FONT_FILE, px)


def ink_box(text, px):
    """Tight box of a text's ink relative to its baseline origin: (left, top, right, bottom).
    The font's own bounding box spans the advance, not the ink."""
    pad = 2 * px
    width = round(font(px).getlength(text)) + 2 * pad
    mask = text_mask((width, 3 * px), text, px, (pad, 2 * px))
    box = mask.getbbox()
    if box is None:
        return None
    return box[0] - pad, box[1] - 2 * px, box[2] - pad, box[3] - 2 * px


def text_mask(size, text, px, xy, anchor="ls"):
    """Coverage of a text as an L picture of the given size; xy is where the anchor lands."""
    mask = Image.new("L", size, 0)
    ImageDraw.Draw(mask).text(xy, text, fill=255, font=font(px), anchor=anchor)
    return mask


def solid(size, colour, mask):
    """A picture of one colour whose alpha is the mask (times the colour's own alpha)."""
    out = Image.new("RGBA", size, colour[:3] + (255,))
    if len(colour) == 4 and colour[3] != 255:
        mask = mask.point(lambda v: v * colour[3] // 255)
    out.putalpha(mask)
    return out


def vertical_gradient(w, h, stops):
    """Opaque RGB gradient from top to bottom through (position 0..1, colour) stops."""
    column = Image.new("RGB", (1, h))
    for y in range(h):
        column.putpixel((0, y), mix_stops(stops, y / max(1, h - 1)))
    return column.resize((w, h), Image.NEAREST).convert("RGBA")


def mix_stops(stops, t):
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            f = 0 if t1 == t0 else (t - t0) / (t1 - t0)
            return tuple(round(a + (b - a) * f) for a, b in zip(c0, c1))
    return stops[-1][1]


def radial_alpha(w, h, cx, cy, rx, ry, peak, power=2.0):
    """L picture: peak at (cx, cy), falling to 0 at the ellipse (rx, ry); computed small, scaled up."""
    sw, sh = max(1, w // 8), max(1, h // 8)
    small = Image.new("L", (sw, sh))
    px = small.load()
    for y in range(sh):
        for x in range(sw):
            dx = ((x + 0.5) * 8 - cx) / rx
            dy = ((y + 0.5) * 8 - cy) / ry
            d = math.sqrt(dx * dx + dy * dy)
            px[x, y] = round(peak * max(0.0, 1.0 - d) ** power)
    return small.resize((w, h), Image.BILINEAR)


def darken(img, mask):
    """Lays black over an opaque picture with the mask as its alpha."""
    return Image.alpha_composite(img, solid(img.size, (0, 0, 0), mask))


def rotate_point(x, y, cx, cy, degrees):
    r = math.radians(degrees)
    c, s = math.cos(r), math.sin(r)
    return cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c
