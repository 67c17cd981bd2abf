"""Draws the two built-in images of the runner's table that no other module makes: image 0, a
64 x 64 white square, and image 16, a 1024 x 1024 card of grey cells inside a white frame.

Images 1 to 14 are the particle shapes (particle_shapes.py) and image 15 is the built-in font's
page (builtin_font.py); the runner compiles all seventeen, in that order, into one table
(src/assets/BuiltinImages_Table.cpp). Writes builtin/image_0.png and builtin/image_16.png.

Needs nothing beyond the Python standard library; the output is the same on every run.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "builtin")

WHITE = bytes((255, 255, 255, 255))
CARD = 1024
CELL = 64
FRAME = 4
GREYS = (bytes((96, 96, 96, 255)), bytes((160, 160, 160, 255)))


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def white_square():
    return [WHITE * 64 for _ in range(64)]


def card_row(y):
    if y < FRAME or y >= CARD - FRAME:
        return WHITE * CARD
    cells = b"".join(GREYS[(x // CELL + y // CELL) % 2] * CELL for x in range(0, CARD, CELL))
    return WHITE * FRAME + cells[FRAME * 4:(CARD - FRAME) * 4] + WHITE * FRAME


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "image_0.png"), "wb") as out:
        out.write(png(64, 64, white_square()))
    with open(os.path.join(OUT, "image_16.png"), "wb") as out:
        out.write(png(CARD, CARD, [card_row(y) for y in range(CARD)]))


if __name__ == "__main__":
    main()
