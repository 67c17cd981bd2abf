"""The game's asset table: every sprite, background, font and sound the game names by index.

The generators draw and record against this table, and manifest.py writes it out as
content/manifest.json for the image writer. Sizes, frame counts, origins and sound storage
are fixed by the game; the pictures and recordings themselves are ours.
"""

# (name, frames, width, height, origin x, origin y)
SPRITES = [
    ("spr_logo", 1, 808, 259, 404, 129),
    ("spr_confet", 6, 32, 32, 16, 16),
    ("spr_mnuspark", 1, 16, 16, 8, 8),
    ("spr_revolver", 2, 128, 128, 64, 64),
    ("spr_num", 11, 32, 32, 16, 16),
    ("spr_point", 1, 32, 32, 16, 16),
    ("spr_alphaset", 37, 32, 32, 16, 16),
    ("spr_filter", 1, 32, 32, 16, 16),
    ("spr_rev", 2, 128, 128, 64, 64),
    ("spr_gun", 1, 640, 480, 320, 240),
    ("spr_head", 1, 422, 768, 211, 384),
    ("spr_sign", 1, 264, 186, 132, 93),
    ("spr_sign2", 1, 264, 186, 132, 93),
    ("filter", 1, 1280, 768, 0, 0),
]

# (name, width, height)
BACKGROUNDS = [
    ("back_filter", 1280, 768),
    ("back_1", 640, 480),
    ("menu_back", 640, 480),
    ("back2", 1280, 768),
    ("back3", 1280, 768),
]

# (name, size in points, line height of the glyphs in pixels)
FONTS = [
    ("font_main", 16, 31),
    ("font_big", 32, 47),
]
FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT_NAME = "DejaVu Sans"
FONT_FIRST = 32
FONT_LAST = 127

# (name, kind, looped by the game). Streamed sounds are Ogg Vorbis files read from the game's
# folder; the four WAV sounds live in the image's audio chunk, in this order.
SOUNDS = [
    ("snd_intro", "ogg", True),
    ("snd_track1", "ogg", False),
    ("snd_track2", "ogg", False),
    ("snd_track3", "ogg", False),
    ("snd_track4", "ogg", False),
    ("snd_track5", "ogg", False),
    ("track_boss", "ogg", True),
    ("track_win", "ogg", True),
    ("snd_ting", "wav", False),
    ("deathboom", "wav", False),
    ("guncock", "wav", False),
    ("guncock2", "wav", False),
    ("garble", "ogg", True),
    ("vo_intro", "ogg", False),
    ("vo_begin", "ogg", False),
    ("vo_start", "ogg", False),
    ("vo_bl1", "ogg", False),
    ("vo_bl2", "ogg", False),
    ("vo_messy", "ogg", False),
    ("vo_ganbate", "ogg", False),
    ("vo_dontloseyourhead", "ogg", False),
    ("vo_win1", "ogg", False),
    ("vo_win2", "ogg", False),
]

# Every recording is mono at this rate: the voices come out of the speech synthesiser at it,
# and it keeps the streamed music small.
SAMPLE_RATE = 22050


def sprite_file(name, frame):
    return "sprites/%s/%d.png" % (name, frame)


def background_file(name):
    return "backgrounds/%s.png" % name


def sound_file(name, kind):
    return "sounds/%s.%s" % (name, kind)
