"""Draws the runner's fourteen particle shapes: built-in images 1 to 14, which particle types
draw with unless they name a sprite.

Writes particles/shape_<n>.png for shape n from 0 to 13 (pixel, disk, square, line, star, circle,
ring, sphere, flare, spark, explosion, cloud, smoke, snow): 64 x 64 pixels, white, the shape in
the alpha channel, centred on (32, 32). Particles tint them with their colour and draw them 64
pixels wide at size 1. The runner compiles the files into its table of built-in images as images 1
to 14 (src/assets/BuiltinImages_Table.cpp); they are not part of the game's image.

Needs nothing beyond the Python standard library. Every pixel is the mean of 4 x 4 samples, and
the noise of the explosion, cloud and smoke is seeded, so the output is the same on every run.
"""
import math
import os
import random
import struct
import zlib

SIZE = 64
CENTRE = 32.0
SAMPLES = 4

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "particles")


def clamp(v):
    return 0.0 if v < 0 else 1.0 if v > 1 else v


def polar(x, y):
    dx, dy = x - CENTRE, y - CENTRE
    return dx, dy, math.hypot(dx, dy)


# ---- the shapes: each gives the coverage (0..1) at a point of the 64 x 64 square ----

def pixel(x, y):
    return 1.0 if abs(x - CENTRE) < 1 and abs(y - CENTRE) < 1 else 0.0


def disk(x, y):
    return 1.0 if polar(x, y)[2] <= 30 else 0.0


def square(x, y):
    return 1.0 if abs(x - CENTRE) <= 30 and abs(y - CENTRE) <= 30 else 0.0


def line(x, y):
    dx, dy, _ = polar(x, y)
    if abs(dy) > 2 or abs(dx) > 31:
        return 0.0
    return 1.0 - (abs(dx) / 31) ** 4


STAR_POINTS = []
for k in range(10):
    radius = 30 if k % 2 == 0 else 12
    a = math.pi / 2 + k * math.pi / 5
    STAR_POINTS.append((CENTRE + radius * math.cos(a), CENTRE - radius * math.sin(a)))


def inside(points, x, y):
    hit = False
    for i, (x1, y1) in enumerate(points):
        x2, y2 = points[i - 1]
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def star(x, y):
    return 1.0 if inside(STAR_POINTS, x, y) else 0.0


def circle(x, y):
    return 1.0 if 27 <= polar(x, y)[2] <= 30 else 0.0


def ring(x, y):
    r = polar(x, y)[2]
    return math.exp(-((r - 23) / 5) ** 2) if r <= 31 else 0.0


def sphere(x, y):
    r = polar(x, y)[2]
    return clamp(1 - r / 31) ** 0.7 if r <= 31 else 0.0


def ray(along, across, width, reach):
    if abs(along) >= reach:
        return 0.0
    return math.exp(-(across / width) ** 2) * (1 - abs(along) / reach) ** 2


def flare(x, y):
    dx, dy, r = polar(x, y)
    d1, d2 = (dx + dy) / math.sqrt(2), (dx - dy) / math.sqrt(2)
    rays = max(ray(dx, dy, 1.5, 31), ray(dy, dx, 1.5, 31), 0.6 * ray(d1, d2, 1.2, 22), 0.6 * ray(d2, d1, 1.2, 22))
    return clamp(math.exp(-(r / 7) ** 2) + rays)


def spark(x, y):
    dx, dy, r = polar(x, y)
    return clamp(max(ray(dx, dy, 1.0, 31), ray(dy, dx, 1.0, 31)) + math.exp(-(r / 3) ** 2))


class Noise:
    """Smooth noise around the circle: the radius of a ragged blob at each angle."""

    def __init__(self, seed, count):
        rng = random.Random(seed)
        self.values = [rng.random() for _ in range(count)]

    def at(self, angle):
        t = (angle / (2 * math.pi)) % 1 * len(self.values)
        i = int(t)
        f = t - i
        f = f * f * (3 - 2 * f)
        a, b = self.values[i], self.values[(i + 1) % len(self.values)]
        return a + (b - a) * f


EXPLOSION_EDGE = Noise(10, 12)
EXPLOSION_GRAIN = Noise(11, 29)


def explosion(x, y):
    dx, dy, r = polar(x, y)
    angle = math.atan2(dy, dx)
    edge = 22 + 9 * EXPLOSION_EDGE.at(angle)
    if r >= edge:
        return 0.0
    return clamp((1 - r / edge) * 2.2) * (0.75 + 0.25 * EXPLOSION_GRAIN.at(angle + r / 9))


def puffs(seed, count, spread, smallest, largest):
    rng = random.Random(seed)
    result = []
    for _ in range(count):
        a, d = rng.random() * 2 * math.pi, rng.random() * spread
        result.append((CENTRE + d * math.cos(a), CENTRE + d * math.sin(a), smallest + rng.random() * (largest - smallest)))
    return result


CLOUD_PUFFS = puffs(12, 9, 14, 8, 13)
SMOKE_PUFFS = puffs(13, 14, 16, 5, 10)


def blob(points, x, y, strength):
    total = 0.0
    for px, py, radius in points:
        d = math.hypot(x - px, y - py)
        total += math.exp(-(d / radius) ** 2)
    # Nothing reaches the square's border, so tiled neighbours never show a seam.
    fade = clamp((31 - polar(x, y)[2]) / 4)
    return clamp(total * strength) * fade


def cloud(x, y):
    return blob(CLOUD_PUFFS, x, y, 0.8)


def smoke(x, y):
    return 0.7 * blob(SMOKE_PUFFS, x, y, 0.6)


def segment(x, y, x1, y1, x2, y2, width):
    vx, vy = x2 - x1, y2 - y1
    t = clamp(((x - x1) * vx + (y - y1) * vy) / (vx * vx + vy * vy))
    d = math.hypot(x - (x1 + t * vx), y - (y1 + t * vy))
    return 1.0 if d <= width else 0.0


SNOW_SEGMENTS = []
for k in range(6):
    a = k * math.pi / 3
    tip = (CENTRE + 29 * math.cos(a), CENTRE - 29 * math.sin(a))
    SNOW_SEGMENTS.append((CENTRE, CENTRE) + tip)
    for at, length in ((0.45, 9), (0.72, 6)):
        base = (CENTRE + 29 * at * math.cos(a), CENTRE - 29 * at * math.sin(a))
        for turn in (-math.pi / 3, math.pi / 3):
            b = a + turn
            SNOW_SEGMENTS.append(base + (base[0] + length * math.cos(b), base[1] - length * math.sin(b)))


def snow(x, y):
    return max(segment(x, y, *s, 1.6) for s in SNOW_SEGMENTS)


SHAPES = [pixel, disk, square, line, star, circle, ring, sphere, flare, spark, explosion, cloud, smoke, snow]


# ---- output ----

def render(shape):
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            total = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    total += shape(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
            alpha = int(round(255 * clamp(total / (SAMPLES * SAMPLES))))
            row += bytes((255, 255, 255, alpha))
        rows.append(bytes(row))
    return rows


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    os.makedirs(OUT, exist_ok=True)
    for n, shape in enumerate(SHAPES):
        with open(os.path.join(OUT, "shape_%d.png" % n), "wb") as out:
            out.write(png(render(shape)))


if __name__ == "__main__":
    main()
