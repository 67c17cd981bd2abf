// The embedded data image, read back in the layouts the loaders read: its chunks in order, the
// sprites, backgrounds and fonts with their texture-page entries cut from the content's own
// pictures, the objects' events naming their routines, and the rooms.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "common/Test_Support.h"
#include "core/Code_LinkInfo.h"
#include "core/Code_Support.h"
#include "game/Game_Link.h"
#include "game/Game_Image.h"
#include "writer/Writer_File.h"
#include "writer/Writer_Pages.h"

namespace {

// Reads the embedded data image back by raw byte offset and compares it with the content files and
// the link record. Image walks the chunks once on construction and then serves integers, strings
// and record tables, with offsets counted from the start of the image. Pages decodes the texture
// pages through an Image and cuts out the rectangle of one page entry, so that a test can compare
// its pixels with the PNG in the content folder. Each test builds its own Image and changes
// nothing in it.
class Image {
public:
    Image() : bytes_(Game_ImageBytes()) {
        // The first chunk starts at byte 8, behind the "FORM" tag and its length word. A chunk is
        // a four-byte tag, a four-byte length and the body, so a body of 12 bytes moves the walk
        // on by 20. A tail too short for another header ends it.
        for (uint32_t at = 8; at + 8 <= bytes_.size();) {
            const std::string tag(reinterpret_cast<const char*>(&bytes_[at]), 4);
            order.push_back(tag + " " + std::to_string(U32(at + 4)));
            // The offset kept is that of the body, so a chunk's length word lies four bytes before
            // it; the font test reads it there.
            chunks[tag] = at + 8;
            at += 8 + U32(at + 4);
        }
    }
    // The copy through memcpy allows an unaligned offset and takes the bytes in the machine's own
    // order. The caller must leave four bytes of image behind the offset.
    uint32_t U32(uint32_t at) const {
        uint32_t v = 0;
        std::memcpy(&v, &bytes_[at], 4);
        return v;
    }
    int16_t I16(uint32_t at) const {
        int16_t v = 0;
        std::memcpy(&v, &bytes_[at], 2);
        return v;
    }
    // Takes the offset of a reference, not of the text: the word found there is the offset of the
    // string, which runs to its terminating zero.
    std::string Text(uint32_t at) const { return reinterpret_cast<const char*>(&bytes_[U32(at)]); }
    // Offsets of the records of a table chunk.
    std::vector<uint32_t> Records(const std::string& tag) const {
        std::vector<uint32_t> records;
        // The body opens with a count and that many offsets follow: with a count of 2 they are at
        // body + 4 and body + 8. A tag the image lacks throws from at().
        const uint32_t body = chunks.at(tag);
        for (uint32_t i = 0; i < U32(body); ++i) records.push_back(U32(body + 4 + 4 * i));
        return records;
    }
    std::span<const uint8_t> Bytes() const { return bytes_; }

    std::vector<std::string> order;
    std::map<std::string, uint32_t> chunks;

private:
    std::span<const uint8_t> bytes_;
};

// The pixels a page entry covers, cut from its decoded page.
class Pages {
public:
    // Only a reference to the image is kept, so the Image must outlive the Pages; the tests
    // declare it first.
    explicit Pages(const Image& image) : image_(image) {
        for (uint32_t texture : image.Records("TXTR")) {
            const uint32_t png = image.U32(texture + 4);
            // The length of the PNG is not passed on: the decoder gets everything up to the
            // image's end and has to find where the picture stops.
            pages_.push_back(qxwriter::DecodePng(image.Bytes().subspan(png), "a texture page"));
        }
    }
    size_t Count() const { return pages_.size(); }
    qxwriter::Picture Cut(uint32_t entry) const {
        // A page entry holds 16-bit x, y, width and height, and at byte 20 the index of the page
        // they refer to.
        const int16_t x = image_.I16(entry), y = image_.I16(entry + 2), w = image_.I16(entry + 4), h = image_.I16(entry + 6);
        const qxwriter::Picture& page = pages_.at(size_t(image_.I16(entry + 20)));
        qxwriter::Picture cut{uint32_t(w), uint32_t(h), {}};
        for (int16_t row = 0; row < h; ++row) {
            // A pixel takes four bytes and rows have no padding: on a page 100 wide, x 3 and y 2
            // start the first row at (2 * 100 + 3) * 4 = 812. Rows are copied singly because other
            // pixels of the page lie between them.
            const uint8_t* from = &page.rgba[(size_t(y + row) * page.width + size_t(x)) * 4];
            cut.rgba.insert(cut.rgba.end(), from, from + size_t(w) * 4);
        }
        return cut;
    }

private:
    const Image& image_;
    std::vector<qxwriter::Picture> pages_;
};

// The expected side of the comparisons goes through the same decoder as the pages, so both sides
// are RGBA bytes.
qxwriter::Picture Content(const std::string& file) {
    return qxwriter::DecodePng(qxwriter::ReadFileBytes(qxtest::SourceDir() + "/content/" + file), file);
}

TEST(GameImage, HoldsTheChunksInTheRunnersOrder) {
    const Image image;
    // Each text is matched as a prefix of "tag length", so a tag alone accepts whatever length the
    // chunk has. The 76 bytes of "SCPT" are the count, six offsets and six records of two words: 4
    // + 24 + 48.
    const std::vector<std::string> expected = {
        "GEN8 148", "OPTN 64", "LANG 12", "EXTN 4", "SOND", "AGRP 4", "SPRT", "BGND", "PATH 4", "SCPT 76", "GLOB 4",
        "SHDR 4",   "FONT",    "TMLN 4",  "OBJT",   "ROOM",   "DAFL 0", "TPAG 1928", "CODE 0", "VARI 0", "FUNC 0",
        "STRG",     "TXTR",    "AUDO"};
    ASSERT_EQ(image.order.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(image.order[i].starts_with(expected[i])) << image.order[i];
    const uint32_t header = image.chunks.at("GEN8");
    EXPECT_EQ(image.Bytes()[header], 1);       // the debug flag
    EXPECT_EQ(image.Bytes()[header + 1], 15);  // bytecode version
    EXPECT_EQ(image.Text(header + 4 * 10), "TypeWords");
    // One entry for each picture: 67 sprite frames, 5 backgrounds and 2 fonts. With 22 bytes an
    // entry this gives the chunk length above: 4 + 74 * 4 + 74 * 22 = 1928.
    EXPECT_EQ(image.Records("TPAG").size(), 74u);
    EXPECT_EQ(image.Records("TXTR").size(), 2u);
}

TEST(GameImage, SpritesBackgroundsAndFontsAreTheContentsPictures) {
    const Image image;
    const Pages pages(image);
    struct Sprite {
        const char* name;
        uint32_t frames, width, height, originX, originY;
    };
    // Apart from "filter", whose origin is the corner, the origin is half the size rounded down:
    // 259 high gives 129.
    const Sprite sprites[] = {{"spr_logo", 1, 808, 259, 404, 129},   {"spr_confet", 6, 32, 32, 16, 16},
                              {"spr_mnuspark", 1, 16, 16, 8, 8},     {"spr_revolver", 2, 128, 128, 64, 64},
                              {"spr_num", 11, 32, 32, 16, 16},       {"spr_point", 1, 32, 32, 16, 16},
                              {"spr_alphaset", 37, 32, 32, 16, 16},  {"spr_filter", 1, 32, 32, 16, 16},
                              {"spr_rev", 2, 128, 128, 64, 64},      {"spr_gun", 1, 640, 480, 320, 240},
                              {"spr_head", 1, 422, 768, 211, 384},   {"spr_sign", 1, 264, 186, 132, 93},
                              {"spr_sign2", 1, 264, 186, 132, 93},   {"filter", 1, 1280, 768, 0, 0}};
    const std::vector<uint32_t> records = image.Records("SPRT");
    ASSERT_EQ(records.size(), std::size(sprites));
    for (size_t i = 0; i < records.size(); ++i) {
        const Sprite& s = sprites[i];
        const uint32_t at = records[i];
        SCOPED_TRACE(s.name);
        EXPECT_EQ(image.Text(at), s.name);
        EXPECT_EQ(image.U32(at + 4), s.width);
        EXPECT_EQ(image.U32(at + 8), s.height);
        EXPECT_LE(image.U32(at + 12), image.U32(at + 16));  // bbox left <= right
        // The bottom edge is stored ahead of the top one, hence the swapped offsets compared with
        // the line above.
        EXPECT_LE(image.U32(at + 24), image.U32(at + 20));  // top <= bottom
        EXPECT_EQ(image.U32(at + 48), s.originX);
        EXPECT_EQ(image.U32(at + 52), s.originY);
        // Must hold before going on, as the count bounds the loop and locates the word after the
        // frame offsets.
        ASSERT_EQ(image.U32(at + 56), s.frames);
        for (uint32_t f = 0; f < s.frames; ++f) {
            const qxwriter::Picture frame = Content("sprites/" + std::string(s.name) + "/" + std::to_string(f) + ".png");
            EXPECT_EQ(pages.Cut(image.U32(at + 60 + 4 * f)).rgba, frame.rgba) << "frame " << f;
        }
        // The word right behind the frame offsets: for the 6 frames of "spr_confet" it is at 60 +
        // 24 = 84.
        EXPECT_EQ(image.U32(at + 60 + 4 * s.frames), 0u);  // no packed masks
    }
    const char* backgrounds[] = {"back_filter", "back_1", "menu_back", "back2", "back3"};
    const std::vector<uint32_t> bgnd = image.Records("BGND");
    ASSERT_EQ(bgnd.size(), std::size(backgrounds));
    for (size_t i = 0; i < bgnd.size(); ++i) {
        EXPECT_EQ(image.Text(bgnd[i]), backgrounds[i]);
        EXPECT_EQ(pages.Cut(image.U32(bgnd[i] + 16)).rgba, Content("backgrounds/" + std::string(backgrounds[i]) + ".png").rgba);
    }
}

TEST(GameImage, FontsCarryTheirGlyphsAndTheCharacterTable) {
    const Image image;
    const Pages pages(image);
    struct Font {
        const char* name;
        uint32_t size;
        int16_t lineHeight;
    };
    const Font fonts[] = {{"font_main", 16, 31}, {"font_big", 32, 47}};
    const std::vector<uint32_t> records = image.Records("FONT");
    ASSERT_EQ(records.size(), 2u);
    for (size_t i = 0; i < records.size(); ++i) {
        const uint32_t at = records[i];
        SCOPED_TRACE(fonts[i].name);
        EXPECT_EQ(image.Text(at), fonts[i].name);
        EXPECT_EQ(image.U32(at + 8), fonts[i].size);
        EXPECT_EQ(image.U32(at + 12), 1u);                  // bold
        // Two values share the word: 32 in the low half and 4 in the top byte, 0x04000020 in all.
        EXPECT_EQ(image.U32(at + 20), 32u | 4u << 24);      // first 32, antialias 3
        EXPECT_EQ(image.U32(at + 24), 127u);                // last
        EXPECT_EQ(pages.Cut(image.U32(at + 28)).rgba, Content("fonts/" + std::string(fonts[i].name) + ".png").rgba);
        // The characters 32 to 127 inclusive make 127 - 32 + 1 = 96 glyphs.
        ASSERT_EQ(image.U32(at + 40), 96u);
        for (uint32_t g = 0; g < 96; ++g) {
            const uint32_t glyph = image.U32(at + 44 + 4 * g);
            // Glyph g must be the one for character 32 + g; the cast undoes the sign that I16
            // gives a 16-bit code.
            EXPECT_EQ(uint16_t(image.I16(glyph)), 32 + g);
            EXPECT_EQ(image.I16(glyph + 8), fonts[i].lineHeight);
        }
    }
    const uint32_t body = image.chunks.at("FONT"), length = image.U32(body - 4);
    // The table is the last 512 bytes of the chunk, 256 characters of two bytes each, so it is
    // found from the end whatever the fonts before it take up.
    const uint32_t table = body + length - 512;
    EXPECT_EQ(image.I16(table + 2 * 'A'), 'A');
    // Character 200 lies beyond the last glyph, 127, and is mapped to a question mark.
    EXPECT_EQ(image.I16(table + 2 * 200), '?');
}

// 23 sounds: the four WAV ones with their data in "AUDO", the rest streamed from files of their
// names beside the program.
TEST(GameImage, SoundsAreStreamedFromTheirFilesOrCarriedWhole) {
    const Image image;
    const std::vector<uint32_t> sounds = image.Records("SOND");
    ASSERT_EQ(sounds.size(), 23u);
    const std::vector<uint32_t> audio = image.Records("AUDO");
    ASSERT_EQ(audio.size(), 4u);
    const char* wavs[] = {"snd_ting", "deathboom", "guncock", "guncock2"};
    for (uint32_t i = 0; i < sounds.size(); ++i) {
        const uint32_t at = sounds[i];
        const std::string name = image.Text(at);
        SCOPED_TRACE(name);
        // The cast turns the stored 0xFFFFFFFF of a streamed sound into -1.
        const int32_t audioIndex = int32_t(image.U32(at + 32));
        // Sounds 8 to 11 are the embedded ones, and their data has the indices 0 to 3 in the same
        // order.
        if (i >= 8 && i <= 11) {
            EXPECT_EQ(name, wavs[i - 8]);
            EXPECT_EQ(image.U32(at + 4), 101u);
            ASSERT_EQ(audioIndex, int32_t(i - 8));
            const std::vector<uint8_t> wav = qxwriter::ReadFileBytes(qxtest::SourceDir() + "/content/sounds/" + name + ".wav");
            // An audio record is a length word followed by the file's bytes. The lengths must
            // agree first, since the comparison below runs over the whole file.
            ASSERT_EQ(image.U32(audio[size_t(audioIndex)]), wav.size());
            EXPECT_EQ(std::memcmp(&image.Bytes()[audio[size_t(audioIndex)] + 4], wav.data(), wav.size()), 0);
        } else {
            EXPECT_EQ(image.U32(at + 4), 100u);
            EXPECT_EQ(image.Text(at + 12), name + ".ogg");
            EXPECT_EQ(audioIndex, -1);
        }
        float volume = 0;
        // The four bytes are a float's bits, so they are copied, not converted from an integer.
        std::memcpy(&volume, &image.Bytes()[at + 20], 4);
        EXPECT_EQ(volume, 1.0f);
        EXPECT_EQ(image.U32(at + 28), 0u);  // audio group 0
    }
    EXPECT_EQ(image.Text(sounds[0]), "snd_intro");
    EXPECT_EQ(image.Text(sounds[22]), "vo_win2");
}

// Each event holds one code action (library 1, action 603) naming its routine's code index.
TEST(GameImage, ObjectsRoomsAndScriptsNameTheRoutinesAndAssetsTheGameUses) {
    const Image image;
    GameCodeLinkInfo link{};
    GameCode_GetLinkInfo(link);
    const std::vector<uint32_t> scripts = image.Records("SCPT");
    ASSERT_EQ(scripts.size(), 6u);
    for (uint32_t i = 0; i < 6; ++i) {
        // The scripts come first among the link record's functions and in the same order, so
        // script i is both function i and code index i.
        EXPECT_EQ("vsl_Script_" + image.Text(scripts[i]), link.functions[i].name);
        EXPECT_EQ(image.U32(scripts[i] + 4), i);
    }
    const std::vector<uint32_t> objects = image.Records("OBJT");
    ASSERT_EQ(objects.size(), 4u);
    const char* names[] = {"obj_intro", "obj_main", "obj_constant", "obj_end"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(image.Text(objects[i]), names[i]);
    EXPECT_EQ(image.U32(objects[3] + 16), 999u);  // obj_end's depth
    EXPECT_EQ(image.U32(objects[2] + 20), 1u);    // obj_constant is persistent
    const std::vector<uint32_t> rooms = image.Records("ROOM");
    ASSERT_EQ(rooms.size(), 4u);
    for (uint32_t room : rooms) {
        EXPECT_EQ(image.Text(room + 4), "TYPE WORDS AS YOU SEE");
        EXPECT_EQ(image.U32(room + 8), 1280u);
        EXPECT_EQ(image.U32(room + 12), 768u);
        EXPECT_EQ(image.U32(room + 16), 60u);
    }
    // White has three equal colour bytes, so this holds whichever order they are stored in.
    EXPECT_EQ(image.U32(rooms[2] + 24), 0xFFFFFFu);  // room_death is white
}

}  // namespace
