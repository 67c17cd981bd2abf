// Checks the game's committed content against the sizes, frame counts, origins and sound kinds
// the game's code relies on, and that every file reads back with the libraries the runner uses:
// pictures through libpng, glyph tables and the manifest through json-c, Ogg files through Tremor.
#include <gtest/gtest.h>
#include <json-c/json.h>
#include <png.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "common/Test_Support.h"

namespace {

struct SpriteRow {
    const char* name;
    int frames, width, height, originX, originY;
};
// The order matters as well as the values: ContentManifest expects row i to be entry i with index
// i. In each row but the last the origin is the centre, halved with rounding down, so a height of
// 259 gives 129.
constexpr SpriteRow kSprites[] = {
    {"spr_logo", 1, 808, 259, 404, 129},      {"spr_confet", 6, 32, 32, 16, 16},
    {"spr_mnuspark", 1, 16, 16, 8, 8},        {"spr_revolver", 2, 128, 128, 64, 64},
    {"spr_num", 11, 32, 32, 16, 16},          {"spr_point", 1, 32, 32, 16, 16},
    {"spr_alphaset", 37, 32, 32, 16, 16},     {"spr_filter", 1, 32, 32, 16, 16},
    {"spr_rev", 2, 128, 128, 64, 64},         {"spr_gun", 1, 640, 480, 320, 240},
    {"spr_head", 1, 422, 768, 211, 384},      {"spr_sign", 1, 264, 186, 132, 93},
    {"spr_sign2", 1, 264, 186, 132, 93},      {"filter", 1, 1280, 768, 0, 0},
};

struct BackgroundRow {
    const char* name;
    int width, height;
};
constexpr BackgroundRow kBackgrounds[] = {
    {"back_filter", 1280, 768}, {"back_1", 640, 480}, {"menu_back", 640, 480},
    {"back2", 1280, 768},       {"back3", 1280, 768},
};

struct FontRow {
    const char* name;
    int size, lineHeight;
};
constexpr FontRow kFonts[] = {{"font_main", 16, 31}, {"font_big", 32, 47}};

enum class Kind { Wav, Ogg };
// One expected sound. `kind` decides the file suffix and which of the two decoding tests reads it,
// `looped` adds the loop join test, and the seconds are inclusive limits on the length.
struct SoundRow {
    const char* name;
    Kind kind;
    bool looped;
    double minSeconds, maxSeconds;
};
constexpr double kVoiceMin = 0.4, kVoiceMax = 5.0;
// Rows follow the manifest's order. The Wav rows are also numbered among themselves there, so
// snd_ting is 0, deathboom 1, guncock 2 and guncock2 3; inserting one shifts those after it.
constexpr SoundRow kSounds[] = {
    {"snd_intro", Kind::Ogg, true, 8, 60},
    {"snd_track1", Kind::Ogg, false, 30, 60},
    {"snd_track2", Kind::Ogg, false, 30, 60},
    {"snd_track3", Kind::Ogg, false, 30, 60},
    {"snd_track4", Kind::Ogg, false, 30, 60},
    {"snd_track5", Kind::Ogg, false, 30, 60},
    {"track_boss", Kind::Ogg, true, 8, 60},
    {"track_win", Kind::Ogg, true, 8, 60},
    {"snd_ting", Kind::Wav, false, 0.2, 2},
    {"deathboom", Kind::Wav, false, 0.5, 4},
    {"guncock", Kind::Wav, false, 0.1, 1.5},
    {"guncock2", Kind::Wav, false, 0.1, 1.5},
    {"garble", Kind::Ogg, true, 1, 5},
    {"vo_intro", Kind::Ogg, false, kVoiceMin, kVoiceMax},
    {"vo_begin", Kind::Ogg, false, kVoiceMin, kVoiceMax},
    {"vo_start", Kind::Ogg, false, kVoiceMin, kVoiceMax},
    {"vo_bl1", Kind::Ogg, false, kVoiceMin, kVoiceMax},
    {"vo_bl2", Kind::Ogg, false, kVoiceMin, kVoiceMax},
    {"vo_messy", Kind::Ogg, false, kVoiceMin, kVoiceMax},
    {"vo_ganbate", Kind::Ogg, false, kVoiceMin, kVoiceMax},
    {"vo_dontloseyourhead", Kind::Ogg, false, kVoiceMin, kVoiceMax},
    {"vo_win1", Kind::Ogg, false, kVoiceMin, kVoiceMax},
    {"vo_win2", Kind::Ogg, false, kVoiceMin, kVoiceMax},
};
// Samples per second that the manifest, the WAV files and the Ogg files must all state; lengths in
// seconds are worked out from it too.
constexpr int kRate = 22050;

std::string ContentPath(const std::string& rel) { return qxtest::SourceDir() + "/content/" + rel; }

std::string SpriteFile(const std::string& name, int frame) {
    return "sprites/" + name + "/" + std::to_string(frame) + ".png";
}

// --- pictures -----------------------------------------------------------------------------------

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // Rows are stored top first without padding, four bytes a pixel: in a picture 32 wide, pixel
    // (1, 2) starts at byte (2 * 32 + 1) * 4 = 260. Nothing checks the range, so x and y must lie
    // inside the picture.
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Decodes a PNG to 8-bit RGBA; false with a message when it is missing or damaged.
bool ReadPicture(const std::string& rel, Picture* out, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, ContentPath(rel).c_str())) {
        *error = rel + ": " + image.message;
        return false;
    }
    // Set between the two calls: the first has filled in the size, and the format chosen here
    // makes the second convert whatever the file holds to RGBA. PNG_IMAGE_SIZE depends on it too,
    // giving 32 * 32 * 4 = 4096 bytes for a 32 by 32 sprite.
    image.format = PNG_FORMAT_RGBA;
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr)) {
        *error = rel + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

// A failed read is recorded without ending the test. A file that cannot be opened comes back as a
// picture of size 0 by 0.
Picture MustRead(const std::string& rel) {
    Picture p;
    std::string error;
    EXPECT_TRUE(ReadPicture(rel, &p, &error)) << error;
    return p;
}

// The game tints these by multiplying with a colour, so any colour but white would show.
void ExpectWhiteInkOnClear(const std::string& rel) {
    Picture p = MustRead(rel);
    int ink = 0, offWhite = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* px = p.At(x, y);
            // Ink means more than half opaque, while the colour test takes in every pixel that
            // shows at all, so a grey fringe on a soft edge counts. Fully clear pixels may hold
            // any colour.
            if (px[3] > 128) ++ink;
            if (px[3] > 0 && (px[0] != 255 || px[1] != 255 || px[2] != 255)) ++offWhite;
        }
    }
    EXPECT_GT(ink, 0) << rel << " is empty";
    EXPECT_EQ(offWhite, 0) << rel;
    EXPECT_EQ(p.At(0, 0)[3], 0) << rel << " corner is not clear";
}

// Averages each pixel's fourth byte and scales to 0 to 1. The sum and the divisor are both whole
// numbers that a double holds exactly, so a fully opaque picture gives exactly 1.0, which the
// background test compares with.
double MeanAlpha(const Picture& p) {
    double sum = 0;
    for (size_t i = 3; i < p.rgba.size(); i += 4) sum += p.rgba[i];
    return sum / (static_cast<double>(p.width) * p.height * 255.0);
}

// Mean brightness from 0 to 255 over a rectangle whose right and bottom edges are left out; the
// weights add up to 1. Alpha is ignored, and the rectangle must not be empty.
double MeanLuma(const Picture& p, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* px = p.At(x, y);
            sum += 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2];
        }
    return sum / (static_cast<double>(x1 - x0) * (y1 - y0));
}

TEST(ContentPictures, EverySpriteFrameAndBackgroundHasItsSize) {
    for (const SpriteRow& s : kSprites) {
        for (int f = 0; f < s.frames; ++f) {
            Picture p = MustRead(SpriteFile(s.name, f));
            EXPECT_EQ(p.width, s.width) << s.name << " frame " << f;
            EXPECT_EQ(p.height, s.height) << s.name << " frame " << f;
        }
        // No frame beyond the count, so a loader globbing the folder finds exactly these.
        EXPECT_FALSE(std::filesystem::exists(ContentPath(SpriteFile(s.name, s.frames)))) << s.name;
    }
    for (const BackgroundRow& b : kBackgrounds) {
        Picture p = MustRead("backgrounds/" + std::string(b.name) + ".png");
        EXPECT_EQ(p.width, b.width) << b.name;
        EXPECT_EQ(p.height, b.height) << b.name;
    }
}

TEST(ContentPictures, TintedSpritesAreWhiteOnClear) {
    // These counts repeat the frame counts in kSprites and must change with them.
    for (int f = 0; f < 37; ++f) ExpectWhiteInkOnClear(SpriteFile("spr_alphaset", f));
    for (int f = 0; f < 11; ++f) ExpectWhiteInkOnClear(SpriteFile("spr_num", f));
    for (int f = 0; f < 6; ++f) ExpectWhiteInkOnClear(SpriteFile("spr_confet", f));
    ExpectWhiteInkOnClear(SpriteFile("spr_mnuspark", 0));
}

TEST(ContentPictures, CylinderHasEightChambersAndTheRoundSitsInTheTopOne) {
    // The round is drawn once per loaded chamber, turned by 45 degrees per chamber, so the
    // chambers must lie exactly 45 degrees apart with chamber 0 straight up.
    Picture cylinder = MustRead(SpriteFile("spr_rev", 0));
    Picture round = MustRead(SpriteFile("spr_rev", 1));
    // The chamber centres lie on a circle of 39 pixels around the frame's centre at (64, 64).
    constexpr double kRing = 39, kPi = 3.14159265358979323846;
    for (int k = 0; k < 8; ++k) {
        double a = k * kPi / 4, between = a + kPi / 8;
        // Sine goes to x and minus cosine to y because y grows downwards: chamber 0 lands at (64,
        // 25), chamber 2 at (103, 64), so the numbers run clockwise.
        int cx = static_cast<int>(std::lround(64 + kRing * std::sin(a)));
        int cy = static_cast<int>(std::lround(64 - kRing * std::cos(a)));
        int bx = static_cast<int>(std::lround(64 + kRing * std::sin(between)));
        int by = static_cast<int>(std::lround(64 - kRing * std::cos(between)));
        const uint8_t* mouth = cylinder.At(cx, cy);
        const uint8_t* metal = cylinder.At(bx, by);
        EXPECT_EQ(mouth[3], 255) << "chamber " << k;
        EXPECT_LT(mouth[0] + mouth[1] + mouth[2], 3 * 45) << "chamber " << k << " is not a dark bore";
        EXPECT_GT(metal[0] + metal[1] + metal[2], 3 * 60) << "no metal between chambers " << k;
        // The round's frame is opaque at chamber 0 and fully clear at the other seven, or drawing
        // it turned for one chamber would cover others.
        EXPECT_EQ(round.At(cx, cy)[3], k == 0 ? 255 : 0) << "round frame at chamber " << k;
    }
}

TEST(ContentPictures, OverlayIsMostlyClearAndScreensBehindTextAreDark) {
    EXPECT_LT(MeanAlpha(MustRead("backgrounds/back_filter.png")), 0.25);
    for (const char* opaque : {"back_1", "menu_back", "back2", "back3"})
        EXPECT_EQ(MeanAlpha(MustRead("backgrounds/" + std::string(opaque) + ".png")), 1.0) << opaque;
    // White menu rows at the lower left, the link line at the bottom centre, dialogue mid-screen.
    Picture title = MustRead("backgrounds/back2.png");
    // Both title regions need a mean below 50 out of 255 so that white text stands out.
    EXPECT_LT(MeanLuma(title, 0, 450, 420, 660), 50);
    EXPECT_LT(MeanLuma(title, 400, 712, 880, 760), 50);
    Picture round = MustRead("backgrounds/back3.png");
    // Only a relation is asked for here: the dialogue band, rows 340 to 439, must be darker than
    // rows 200 to 299 above it.
    EXPECT_LT(MeanLuma(round, 300, 340, 980, 440), MeanLuma(round, 300, 200, 980, 300));
}

// --- JSON ---------------------------------------------------------------------------------------

struct Json {
    // Owns the parsed document, null when the file cannot be read or parsed. What Member and Item
    // return is borrowed from it, so those pointers die with this object. Copying is off because
    // two owners would release one reference twice.
    json_object* root;
    explicit Json(const std::string& rel) : root(json_object_from_file(ContentPath(rel).c_str())) {}
    ~Json() { json_object_put(root); }
    Json(const Json&) = delete;
    Json& operator=(const Json&) = delete;
};

// A missing key gives null, which json-c's getters accept, so Int, Bool and Str answer 0, false
// and "" for it.
json_object* Member(json_object* obj, const char* key) {
    json_object* out = nullptr;
    return json_object_object_get_ex(obj, key, &out) ? out : nullptr;
}
int Int(json_object* obj, const char* key) { return json_object_get_int(Member(obj, key)); }
bool Bool(json_object* obj, const char* key) { return json_object_get_boolean(Member(obj, key)); }
std::string Str(json_object* obj, const char* key) {
    const char* s = json_object_get_string(Member(obj, key));
    return s ? s : "";
}
// The type is tested first because json-c's length call expects an array; anything else counts as
// 0, and the ASSERT_EQ on the count then ends the test before an item is fetched.
size_t Count(json_object* array) {
    return json_object_is_type(array, json_type_array) ? json_object_array_length(array) : 0;
}
json_object* Item(json_object* array, size_t i) { return json_object_array_get_idx(array, i); }

TEST(ContentFonts, GlyphTablesCoverThePrintableRangeInsideTheirPage) {
    for (const FontRow& f : kFonts) {
        SCOPED_TRACE(f.name);
        Json table("fonts/" + std::string(f.name) + ".json");
        ASSERT_NE(table.root, nullptr);
        EXPECT_EQ(Int(table.root, "size"), f.size);
        EXPECT_EQ(Int(table.root, "line_height"), f.lineHeight);
        EXPECT_TRUE(Bool(table.root, "bold"));
        EXPECT_FALSE(Bool(table.root, "italic"));
        EXPECT_EQ(Int(table.root, "first"), 32);
        EXPECT_EQ(Int(table.root, "last"), 127);
        Picture page = MustRead("fonts/" + Str(table.root, "page"));
        EXPECT_EQ(page.width, Int(table.root, "page_width"));
        EXPECT_EQ(page.height, Int(table.root, "page_height"));
        json_object* glyphs = Member(table.root, "glyphs");
        ASSERT_EQ(Count(glyphs), 96u);
        int tallest = 0;
        for (size_t i = 0; i < Count(glyphs); ++i) {
            json_object* g = Item(glyphs, i);
            int ch = Int(g, "char"), x = Int(g, "x"), y = Int(g, "y"), w = Int(g, "w"), h = Int(g, "h");
            SCOPED_TRACE(ch);
            EXPECT_EQ(ch, 32 + static_cast<int>(i));  // sorted, as the binary search needs
            // Fatal, unlike the checks around it, because the ink loop below reads these pixels
            // without a range check.
            ASSERT_TRUE(x >= 0 && y >= 0 && w >= 1 && x + w <= page.width && y + h <= page.height);
            // Glyph images are drawn with their top at the pen, so each is one full line.
            EXPECT_EQ(h, f.lineHeight);
            tallest = std::max(tallest, h);
            int shift = Int(g, "shift"), offset = Int(g, "offset");
            if (ch == 127) {
                EXPECT_EQ(shift, 0);
                continue;
            }
            EXPECT_GT(shift, 0);
            // The allowance is a quarter of a line in whole pixels: 7 for font_main's 31 and 11
            // for font_big's 47.
            EXPECT_LE(offset + w, shift + f.lineHeight / 4) << "ink runs far past the advance";
            int ink = 0;
            for (int py = y; py < y + h; ++py)
                for (int px = x; px < x + w; ++px) ink += page.At(px, py)[3] > 128;
            EXPECT_EQ(ink > 0, ch != 32);
        }
        EXPECT_EQ(tallest, f.lineHeight);
    }
}

TEST(ContentManifest, ListsEveryAssetInTheGamesIndexOrder) {
    Json manifest("manifest.json");
    ASSERT_NE(manifest.root, nullptr);
    EXPECT_EQ(Int(manifest.root, "sample_rate"), kRate);
    json_object* sprites = Member(manifest.root, "sprites");
    ASSERT_EQ(Count(sprites), std::size(kSprites));
    for (size_t i = 0; i < std::size(kSprites); ++i) {
        json_object* s = Item(sprites, i);
        const SpriteRow& want = kSprites[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(Str(s, "name"), want.name);
        EXPECT_EQ(Int(s, "index"), static_cast<int>(i));
        EXPECT_EQ(Int(s, "frames"), want.frames);
        EXPECT_EQ(Int(s, "width"), want.width);
        EXPECT_EQ(Int(s, "height"), want.height);
        EXPECT_EQ(Int(s, "origin_x"), want.originX);
        EXPECT_EQ(Int(s, "origin_y"), want.originY);
        json_object* files = Member(s, "files");
        ASSERT_EQ(Count(files), static_cast<size_t>(want.frames));
        for (int f = 0; f < want.frames; ++f)
            EXPECT_EQ(json_object_get_string(Item(files, f)), SpriteFile(want.name, f));
    }
    json_object* backgrounds = Member(manifest.root, "backgrounds");
    ASSERT_EQ(Count(backgrounds), std::size(kBackgrounds));
    for (size_t i = 0; i < std::size(kBackgrounds); ++i) {
        json_object* b = Item(backgrounds, i);
        EXPECT_EQ(Str(b, "name"), kBackgrounds[i].name);
        EXPECT_EQ(Int(b, "width"), kBackgrounds[i].width);
        EXPECT_EQ(Int(b, "height"), kBackgrounds[i].height);
        EXPECT_TRUE(std::filesystem::exists(ContentPath(Str(b, "file")))) << Str(b, "file");
    }
    json_object* fonts = Member(manifest.root, "fonts");
    ASSERT_EQ(Count(fonts), std::size(kFonts));
    for (size_t i = 0; i < std::size(kFonts); ++i) {
        json_object* f = Item(fonts, i);
        EXPECT_EQ(Str(f, "name"), kFonts[i].name);
        EXPECT_EQ(Int(f, "size"), kFonts[i].size);
        EXPECT_EQ(Int(f, "line_height"), kFonts[i].lineHeight);
        EXPECT_TRUE(std::filesystem::exists(ContentPath(Str(f, "page"))));
        EXPECT_TRUE(std::filesystem::exists(ContentPath(Str(f, "glyphs"))));
    }
    json_object* sounds = Member(manifest.root, "sounds");
    ASSERT_EQ(Count(sounds), std::size(kSounds));
    int wavIndex = 0;
    for (size_t i = 0; i < std::size(kSounds); ++i) {
        json_object* s = Item(sounds, i);
        const SoundRow& want = kSounds[i];
        SCOPED_TRACE(want.name);
        bool ogg = want.kind == Kind::Ogg;
        std::string stored = std::string(want.name) + (ogg ? ".ogg" : ".wav");
        EXPECT_EQ(Str(s, "name"), want.name);
        EXPECT_EQ(Str(s, "kind"), ogg ? "ogg" : "wav");
        EXPECT_EQ(Bool(s, "streamed"), ogg);
        EXPECT_EQ(Int(s, "flags"), ogg ? 100 : 101);
        EXPECT_EQ(Bool(s, "looped"), want.looped);
        EXPECT_EQ(Str(s, "stored_name"), stored);
        EXPECT_EQ(Str(s, "file"), "sounds/" + stored);
        if (!ogg) {
            EXPECT_EQ(Int(s, "audio_index"), wavIndex++);
        }
    }
}

// --- sounds -------------------------------------------------------------------------------------

uint32_t Le32(const std::string& b, size_t at) {
    // Each byte goes through uint8_t first, since a signed char of 0xFF would otherwise spread its
    // sign over the upper bits. The bytes 22 56 00 00 (hexadecimal) give 0x5622, or 22050. The
    // caller makes sure that four bytes are there.
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t Le16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

struct WavInfo {
    int format = 0, channels = 0, rate = 0, bits = 0;
    uint32_t dataBytes = 0;
};

// Walks the RIFF chunks with every length checked against the file; false when malformed.
bool ReadWavHeader(const std::string& bytes, WavInfo* info) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return false;
    // The RIFF length leaves out the first eight bytes. Adding 8ull widens the sum to 64 bits, so
    // a length near the 32-bit limit cannot wrap round and match.
    if (Le32(bytes, 4) + 8ull != bytes.size()) return false;
    bool haveFormat = false, haveData = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t len = Le32(bytes, at + 4);
        // Written as a subtraction, which the loop's condition keeps from going below zero.
        if (len > bytes.size() - at - 8) return false;
        // At least 16 bytes are needed because the fields read run up to offset 23 from the
        // chunk's start, 8 bytes of header and 16 of body.
        if (bytes.compare(at, 4, "fmt ") == 0 && len >= 16) {
            info->format = Le16(bytes, at + 8);
            info->channels = Le16(bytes, at + 10);
            info->rate = static_cast<int>(Le32(bytes, at + 12));
            info->bits = Le16(bytes, at + 22);
            haveFormat = true;
        } else if (bytes.compare(at, 4, "data") == 0) {
            info->dataBytes = len;
            haveData = true;
        }
        // Chunks are padded to an even length that `len` does not count: a body of 5 bytes moves
        // on by 8 + 5 + 1 = 14. Chunks of other kinds are stepped over the same way.
        at += 8 + len + (len & 1);
    }
    return haveFormat && haveData;
}

struct Decoded {
    int channels = 0;
    long rate = 0;
    int64_t pcmTotal = 0;
    std::vector<int16_t> samples;
};

// Decodes a whole Ogg Vorbis file with the integer decoder the runner streams with.
bool DecodeOgg(const std::string& rel, Decoded* out) {
    FILE* file = std::fopen(ContentPath(rel).c_str(), "rb");
    if (!file) return false;
    OggVorbis_File vf;
    if (ov_open(file, &vf, nullptr, 0) != 0) {
        // ov_open takes over the file only when it succeeds, so here it is still ours to close.
        std::fclose(file);
        return false;
    }
    vorbis_info* vi = ov_info(&vf, -1);
    out->channels = vi->channels;
    out->rate = vi->rate;
    out->pcmTotal = ov_pcm_total(&vf, -1);
    char buffer[8192];
    int section = 0;
    bool ok = true;
    for (;;) {
        // Returns the number of bytes decoded, 0 at the end and a negative value for a hole or
        // damage in the stream, which makes the whole decode fail.
        long got = ov_read(&vf, buffer, sizeof buffer, &section);
        if (got == 0) break;
        if (got < 0) {
            ok = false;
            break;
        }
        size_t old = out->samples.size();
        // `got` counts bytes and each sample takes two, so 4096 bytes add 2048 samples.
        out->samples.resize(old + static_cast<size_t>(got) / 2);
        std::memcpy(out->samples.data() + old, buffer, static_cast<size_t>(got) & ~size_t{1});
    }
    ov_clear(&vf);  // closes the file too
    return ok;
}

TEST(ContentSounds, WavEffectsAreMono16BitPcmOfTheirLength) {
    for (const SoundRow& s : kSounds) {
        if (s.kind != Kind::Wav) continue;
        SCOPED_TRACE(s.name);
        std::string bytes = qxtest::ReadFile(ContentPath("sounds/" + std::string(s.name) + ".wav"));
        WavInfo info;
        ASSERT_TRUE(ReadWavHeader(bytes, &info));
        EXPECT_EQ(info.format, 1);
        EXPECT_EQ(info.bits, 16);
        EXPECT_EQ(info.channels, 1);
        EXPECT_EQ(info.rate, kRate);
        EXPECT_EQ(info.dataBytes % 2, 0u);
        double seconds = info.dataBytes / 2.0 / kRate;
        EXPECT_GE(seconds, s.minSeconds);
        EXPECT_LE(seconds, s.maxSeconds);
    }
}

TEST(ContentSounds, OggFilesDecodeFullyWithTheirFormatAndLength) {
    std::vector<std::vector<int16_t>> tracks;
    for (const SoundRow& s : kSounds) {
        if (s.kind != Kind::Ogg) continue;
        SCOPED_TRACE(s.name);
        Decoded d;
        ASSERT_TRUE(DecodeOgg("sounds/" + std::string(s.name) + ".ogg", &d));
        EXPECT_EQ(d.channels, 1);
        EXPECT_EQ(d.rate, kRate);
        // The total is counted per channel, so it equals the number of samples only because the
        // file is mono.
        EXPECT_EQ(static_cast<int64_t>(d.samples.size()), d.pcmTotal);
        double seconds = static_cast<double>(d.samples.size()) / kRate;
        EXPECT_GE(seconds, s.minSeconds);
        EXPECT_LE(seconds, s.maxSeconds);
        int peak = 0;
        for (int16_t v : d.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
        // Out of a possible 32768, so the loudest sample has to pass roughly a quarter of full
        // scale.
        EXPECT_GT(peak, 8000) << "too quiet";
        // rfind from position 0 tests for a prefix, which takes in snd_track1 to snd_track5 and
        // leaves out track_boss. The samples are moved away, so this must stay the last use of
        // `d`.
        if (std::string(s.name).rfind("snd_track", 0) == 0) tracks.push_back(std::move(d.samples));
    }
    // The five round themes follow one another, so none may be a copy of another.
    for (size_t a = 0; a < tracks.size(); ++a)
        for (size_t b = a + 1; b < tracks.size(); ++b) EXPECT_NE(tracks[a], tracks[b]) << a << " " << b;
}

// Root mean square of the samples from `from` up to but not including `to`; the range must not be
// empty. Squares are summed as doubles, since an int would overflow after a few loud samples.
double Rms(const std::vector<int16_t>& v, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(v[i]) * v[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

TEST(ContentSounds, LoopedSoundsJoinWithoutAClickOrAGap) {
    for (const SoundRow& s : kSounds) {
        if (!s.looped) continue;
        SCOPED_TRACE(s.name);
        Decoded d;
        ASSERT_TRUE(DecodeOgg("sounds/" + std::string(s.name) + ".ogg", &d));
        const std::vector<int16_t>& v = d.samples;
        // More than a second of sound guarantees that there are steps to rank and that the
        // tenth-second windows below fit.
        ASSERT_GT(v.size(), static_cast<size_t>(kRate));
        // Across the loop point the wave moves no more than it does at its busiest moments
        // inside the loop; a cut through a held note jumps further.
        std::vector<int> steps;
        for (size_t i = 1; i < v.size(); ++i) steps.push_back(std::abs(v[i] - v[i - 1]));
        // Picks the step that 99.9 percent of the others do not exceed: 44100 samples give 44099
        // steps and position 44054. nth_element puts the right value there without sorting the
        // rest.
        auto busiest = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 999 / 1000);
        std::nth_element(steps.begin(), busiest, steps.end());
        // The floor of 200 keeps a very smooth loop from being held to a limit smaller than that.
        EXPECT_LE(std::abs(v.front() - v.back()), std::max(*busiest, 200)) << "step across the loop point";
        // Music that fades or falls silent before its end leaves a hole each time round. The
        // babble pauses between syllables by design, so only the music is held to this.
        if (std::string(s.name) != "garble") {
            // At 22050 samples a second this is 2205, and each end must be louder than a fifth of
            // the whole loop's level.
            size_t tenth = static_cast<size_t>(kRate / 10);
            EXPECT_GT(Rms(v, v.size() - tenth, v.size()), 0.2 * Rms(v, 0, v.size())) << "quiet end";
            EXPECT_GT(Rms(v, 0, tenth), 0.2 * Rms(v, 0, v.size())) << "quiet start";
        }
    }
}

}  // namespace
