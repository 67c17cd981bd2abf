// The sprite table read from a writer-built "SPRT" chunk in both layouts: fields, frames, masks,
// names, the frame wrap of the lookups, and damaged chunks failing the load.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Test_AssetsSupport.h"
#include "assets/Sprite_Vector.h"
#include "core/Hash_Functions.h"
#include "render/GR_TPage.h"
#include "writer/Writer_Vector.h"

namespace {

using namespace assetstest;
using qxtest::ChunkBodyAt;
using qxtest::ConsoleCapture;
using qxtest::PutU32;
using qxtest::U32At;

class SpriteTable : public SpriteImageTest {};

// A square sprite whose box has four different edges at size 32, namely 1, 2, 30 and 31, so fields
// read in the wrong order show up in the checks.
qxwriter::SpriteInfo Bitmap(const std::string& name, int32_t size, int32_t origin) {
    qxwriter::SpriteInfo s;
    s.name = name;
    s.width = s.height = size;
    s.originX = s.originY = origin;
    s.bbox = {1, 2, size - 2, size - 1};
    return s;
}

// The image offset of each page entry, in chunk order.
std::vector<uint32_t> PageOffsets(const std::vector<uint8_t>& bytes) {
    // The chunk body starts with the entry count, followed by one 4-byte image offset per entry:
    // entry 0 at body + 4, entry 1 at body + 8.
    const uint32_t body = ChunkBodyAt(bytes, "TPAG");
    std::vector<uint32_t> offsets;
    for (uint32_t i = 0; i < U32At(bytes, body); ++i) offsets.push_back(U32At(bytes, body + 4 + 4 * i));
    return offsets;
}

}  // namespace

TEST_F(SpriteTable, ClassicEntriesLoadWithFramesOriginsBoxesMasksAndNames) {
    qxwriter::ImageWriter w;
    SpriteImage image;
    const std::vector<qxwriter::Label> pages = PageLabels(w, image, 2);
    qxwriter::SpriteInfo a = Bitmap("spr_a", 32, 16);
    // The middle frame has no page entry but still counts as a frame, so the second page belongs
    // to frame 2.
    a.frames = {pages[0], std::nullopt, pages[1]};
    a.transparent = false;
    a.smooth = true;
    a.preload = false;
    a.bboxMode = 2;
    a.precise = true;
    // Nine solid pixels and 23 empty ones fill each row of 32. Nine is one more than the bits of a
    // byte, so a row does not change on a byte boundary.
    const std::vector<uint8_t> first = MaskOf(std::vector<std::string>(32, std::string(9, '#') + std::string(23, '.')));
    std::vector<uint8_t> second(32 * 32, 0);
    // The single solid pixel is the last of the mask, at (31, 31), so an expansion that stops
    // early or mixes up the order of the pixels loses it.
    second[31 * 32 + 31] = 1;
    a.masks = {first, second};
    qxwriter::SpriteInfo b = Bitmap("spr_b", 32, 0);
    b.frames = {pages[1]};
    // The gap in the middle has to keep its slot: spr_b stays at index 2 and the count is 3, since
    // game code refers to sprites by index.
    image.sprites = {a, std::nullopt, b};
    const std::vector<uint8_t> bytes = BuildSpriteImage(w, image);
    ASSERT_TRUE(LoadAndRun(bytes));

    ASSERT_EQ(Sprite_Count(), 3);
    EXPECT_FALSE(Sprite_IsValid(1));
    EXPECT_EQ(Sprite_Get(1), nullptr);
    const CSprite* s = Sprite_Get(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_width, 32);
    EXPECT_EQ(s->m_xOrigin, 16);
    EXPECT_EQ(s->m_yOrigin, 16);
    EXPECT_EQ(s->m_bboxLeft, 1);
    EXPECT_EQ(s->m_bboxTop, 2);
    EXPECT_EQ(s->m_bboxRight, 30);
    EXPECT_EQ(s->m_bboxBottom, 31);
    EXPECT_FALSE(s->m_transparent);
    EXPECT_TRUE(s->m_smooth);
    EXPECT_FALSE(s->m_preload);
    EXPECT_EQ(s->m_bboxMode, 2);
    EXPECT_TRUE(s->m_preciseCollision);
    EXPECT_EQ(s->m_kind, SPRITE_KIND_BITMAP);
    EXPECT_EQ(s->m_numb, 3);
    EXPECT_EQ(s->m_boundingRadius, 23);  // 22.63 rounded up
    // With the origin at a corner the farthest point is the opposite corner, 32 times the square
    // root of 2 = 45.25 away, rounded up to 46.
    EXPECT_EQ(Sprite_Get(2)->m_boundingRadius, 46);
    EXPECT_STREQ(s->m_pName, "spr_a");
    EXPECT_EQ(s->m_index, 0);
    EXPECT_EQ(Sprite_Get(2)->m_index, 2);

    // Frames name the handles of their page entries; frame -1 wraps to the last; a frame without
    // one has none.
    std::vector<int32_t> handles;
    // A handle comes from the image offset of the entry, and the offsets are in chunk order, so
    // handles[0] belongs to frame 0 and handles[1] to frame 2.
    for (uint32_t offset : PageOffsets(bytes)) handles.push_back(GR_TPE_FromImage(offset));
    ASSERT_NE(GR_TPE_Get(handles[0]), nullptr);
    struct Case {
        int32_t frame;
        SpriteFrameRef::Kind kind;
        int32_t value;
    };
    // The wrap goes by the three frames: 5 becomes 2, -1 becomes 2 and -3 becomes 0. Frame 1 has
    // no entry and gives NONE with the value -1.
    const Case cases[] = {{0, SpriteFrameRef::PAGE_ENTRY, handles[0]}, {1, SpriteFrameRef::NONE, -1},
                          {2, SpriteFrameRef::PAGE_ENTRY, handles[1]}, {-1, SpriteFrameRef::PAGE_ENTRY, handles[1]},
                          {5, SpriteFrameRef::PAGE_ENTRY, handles[1]}, {-3, SpriteFrameRef::PAGE_ENTRY, handles[0]}};
    for (const Case& c : cases) {
        const SpriteFrameRef ref = s->GetTexture(c.frame);
        EXPECT_EQ(ref.kind, c.kind) << "frame " << c.frame;
        EXPECT_EQ(ref.value, c.value) << "frame " << c.frame;
    }
    EXPECT_EQ(s->GetFrameBounds(0).left, 1);  // the page entry's trimmed rectangle
    EXPECT_EQ(s->GetFrameBounds(0).right, 9);
    // The bounds are not wrapped: frame 3 is one past the last and gives an empty rectangle, where
    // a wrap to frame 0 would give 9.
    EXPECT_EQ(s->GetFrameBounds(3).right, 0);

    // The packed masks expand on first use, once, to the bytes they were made from.
    EXPECT_FALSE(s->MasksReady());
    // The counter runs on across sprites and tests, so the check compares it with its value from
    // before. Two calls may add one.
    const int32_t expansions = Sprite_MaskExpansions();
    s->ExpandMasks();
    s->ExpandMasks();
    EXPECT_EQ(Sprite_MaskExpansions(), expansions + 1);
    ASSERT_TRUE(s->MasksReady());
    ASSERT_EQ(s->MaskCount(), 2);
    EXPECT_FALSE(s->SeparateMasks());  // two masks for three frames
    EXPECT_EQ(*s->FrameMask(0), first);
    EXPECT_EQ(*s->FrameMask(1), second);
    // Masks wrap by their own count of two, so -1 is mask 1. Wrapping by the three frames first
    // would give frame 2 and then mask 0.
    EXPECT_EQ(*s->FrameMask(-1), second);

    EXPECT_EQ(Sprite_FindByName("spr_b"), 2);
    EXPECT_EQ(Sprite_FindByName("spr_c"), -1);
    EXPECT_STREQ(Sprite_GetName(2), "spr_b");
}

// The same three kinds are loaded in both layouts. The older one does not carry the playback
// speed, so the 12.5 given to the writer is lost and the sprite has 30.
TEST_F(SpriteTable, ExtendedEntriesKeepTheirKindsAndTheNewerWords) {
    struct Case {
        bool newerFormat;
        float speed;
        int32_t bitmapFrames;
    };
    for (const Case c : {Case{true, 12.5f, 2}, Case{false, 30.0f, 0}}) {
        SCOPED_TRACE(c.newerFormat ? "newer format" : "older format");
        qxwriter::ImageWriter w;
        SpriteImage image;
        image.newerFormat = c.newerFormat;
        const std::vector<qxwriter::Label> pages = PageLabels(w, image, 2);
        qxwriter::SpriteInfo bitmap = Bitmap("spr_bitmap", 4, 0);
        bitmap.extended = true;
        bitmap.playbackSpeed = 12.5f;
        // The bitmap sprite gets frames in the newer format alone, so the older case also covers a
        // sprite with a mask and no frames.
        if (c.newerFormat) bitmap.frames = {pages[0], pages[1]};
        bitmap.masks = {MaskOf({"#...", ".#..", "..#.", "...#"})};
        qxwriter::SpriteInfo vector = Bitmap("spr_vector", 8, 0);
        vector.extended = true;
        vector.kind = 1;
        qxwriter::VectorDataInfo shapes;
        shapes.version = 4;
        // One item is enough to show that the data is parsed when GetVectorData asks for it, not
        // just located in the image.
        shapes.items.resize(1);
        vector.vectorData = qxwriter::BuildVectorData(shapes);
        qxwriter::SpriteInfo skeleton = Bitmap("spr_skeleton", 8, 0);
        skeleton.extended = true;
        skeleton.kind = 2;
        skeleton.skeleton = "{json}";
        skeleton.atlas = "atlas";
        // These are the first four bytes of a PNG signature, not a whole picture. The load has to
        // pass with them, and the checks look at no more than their place and length.
        skeleton.atlasImage = {0x89, 'P', 'N', 'G'};
        skeleton.atlasWidth = 64;
        skeleton.atlasHeight = 32;
        image.sprites = {bitmap, vector, skeleton};
        const std::vector<uint8_t> bytes = BuildSpriteImage(w, image);
        ASSERT_TRUE(LoadAndRun(bytes));

        const CSprite* b = Sprite_Get(0);
        EXPECT_EQ(b->m_kind, SPRITE_KIND_BITMAP);
        EXPECT_FLOAT_EQ(b->m_playbackSpeed, c.speed);
        EXPECT_EQ(b->m_numb, c.bitmapFrames);
        // Without the newer words the mask count is the word after the kind.
        b->ExpandMasks();
        ASSERT_EQ(b->MaskCount(), 1);
        EXPECT_EQ(*b->FrameMask(0), MaskOf({"#...", ".#..", "..#.", "...#"}));

        const CSprite* v = Sprite_Get(1);
        EXPECT_EQ(v->m_kind, SPRITE_KIND_VECTOR);
        EXPECT_TRUE(v->m_vectorFromImage);
        EXPECT_EQ(v->m_numb, 0);
        EXPECT_EQ(v->GetTexture(0).kind, SpriteFrameRef::NONE);
        // The recorded length may be more than the writer's data, so the comparison covers just
        // the bytes written. m_vectorData is an offset into the image, as are the skeleton's text
        // and picture fields below.
        ASSERT_GE(v->m_vectorDataLength, vector.vectorData.size());
        EXPECT_TRUE(std::equal(vector.vectorData.begin(), vector.vectorData.end(), bytes.begin() + v->m_vectorData));
        ASSERT_NE(v->GetVectorData(), nullptr);
        EXPECT_EQ(v->GetVectorData()->items.size(), 1u);

        const CSprite* k = Sprite_Get(2);
        EXPECT_EQ(k->m_kind, SPRITE_KIND_SKELETON);
        EXPECT_EQ(k->m_numb, SPRITE_SKELETON_FRAMES);
        // A skeleton sprite keeps the frame number as given, where a bitmap sprite of two frames
        // would turn 123456 into 0.
        EXPECT_EQ(k->WrapFrame(123456), 123456);
        EXPECT_EQ(std::string(bytes.begin() + k->m_skeletonText, bytes.begin() + k->m_skeletonText + 6), "{json}");
        EXPECT_EQ(std::string(bytes.begin() + k->m_atlasText, bytes.begin() + k->m_atlasText + 5), "atlas");
        EXPECT_EQ(bytes[k->m_atlasImage + 1], 'P');
        EXPECT_EQ(k->m_atlasImageLength, 4u);
        EXPECT_EQ(k->m_atlasWidth, 64u);
        EXPECT_FALSE(k->HasPageEntries());
    }
}

TEST_F(SpriteTable, NamesAreComparedAsTextsAndMissingSpritesHaveNone) {
    // Two names whose 31-bit hashes are equal.
    const char* twinA = "spr_64232";
    const char* twinB = "spr_73307";
    // This guards the premise of the test: were the two hashes to differ, the lookups below would
    // pass without ever comparing the texts.
    ASSERT_EQ(Hash_Murmur3String(twinA) & 0x7FFFFFFF, Hash_Murmur3String(twinB) & 0x7FFFFFFF);
    EXPECT_EQ(Sprite_Add(std::make_unique<CSprite>(), twinA), 0);
    EXPECT_EQ(Sprite_Add(std::make_unique<CSprite>(), twinB), 1);
    EXPECT_EQ(Sprite_Add(std::make_unique<CSprite>(), twinA), 2);  // a second sprite of one name
    // Of two sprites with one name the lookup finds the first, index 0 and not 2, and the twin
    // with the equal hash is still told apart.
    EXPECT_EQ(Sprite_FindByName(twinA), 0);
    EXPECT_EQ(Sprite_FindByName(twinB), 1);
    EXPECT_EQ(Sprite_FindByName(nullptr), -1);

    // Removing a name must take out its own entry and not the one that shares its hash, so twinA
    // is still found at 0.
    Sprite_Delete(1);
    EXPECT_EQ(Sprite_FindByName(twinB), -1);
    EXPECT_EQ(Sprite_FindByName(twinA), 0);
    Sprite_Delete(2);  // deleting the second holder leaves the first its name
    EXPECT_EQ(Sprite_FindByName(twinA), 0);
    EXPECT_EQ(Sprite_Count(), 3);  // slots are not reused
    // Indices -1 and 3 lie outside the table, 1 and 2 are deleted slots; all four give the same
    // placeholder text rather than a null pointer.
    for (int32_t index : {-1, 1, 2, 3}) EXPECT_STREQ(Sprite_GetName(index), "<undefined>") << index;

    Sprite_UnloadAll();
    EXPECT_EQ(Sprite_Count(), 0);
    EXPECT_EQ(Sprite_FindByName(twinA), -1);
}

TEST_F(SpriteTable, DamagedChunksFailTheLoadWithAConsoleLine) {
    qxwriter::ImageWriter w;
    SpriteImage image;
    const std::vector<qxwriter::Label> pages = PageLabels(w, image, 1);
    qxwriter::SpriteInfo s = Bitmap("spr", 16, 0);
    s.frames = {pages[0]};
    s.masks = {std::vector<uint8_t>(16 * 16, 1)};
    qxwriter::SpriteInfo k = Bitmap("spr_skeleton", 8, 0);
    k.extended = true;
    k.kind = 2;
    k.skeleton = "abc";
    image.sprites = {s, k};
    // The undamaged image is the base: each case changes one word in a fresh copy, so a failed
    // load can be put down to that word.
    const std::vector<uint8_t> good = BuildSpriteImage(w, image);
    const uint32_t body = ChunkBodyAt(good, "SPRT");
    // The chunk's length is the word just before its body, and the body holds the sprite count
    // followed by the image offset of each entry.
    const uint32_t length = U32At(good, body - 4);
    const uint32_t entry = U32At(good, body + 4), skeleton = U32At(good, body + 8);
    struct Case {
        const char* what;
        uint32_t at;
        uint32_t value;
    };
    // The offsets into the entry hold for a classic entry with exactly one frame: the frame count
    // at 56, that frame's page entry at 60 and the mask count right after it at 64. Another frame
    // in s would move the mask count to 68. Some values also test the arithmetic: 16 x 0x7FFFFFFF
    // pixels do not fit in 32 bits, and 0xFFFFFFF0 plus 16 wraps to 0, so a bound check that adds
    // first would let it through.
    const Case cases[] = {
        {"a sprite count past the chunk", body, 1000000},
        {"an entry before the chunk", body + 4, body - 8},
        {"an entry past the chunk", body + 4, body + length + 4},
        {"a frame count past the chunk", entry + 56, 0x10000000},
        {"a page entry past the image", entry + 60, uint32_t(good.size() - 4)},
        {"a mask count past the chunk", entry + 64, 100},
        {"a sprite too high for its masks", entry + 8, 0x7FFFFFFF},
        {"skeleton texts past the chunk", skeleton + 72, 0xFFFFFFF0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        PutU32(bytes, c.at, c.value);
        // A new capture for each case keeps the message of an earlier one from satisfying the
        // check.
        ConsoleCapture console;
        EXPECT_FALSE(LoadAndRun(bytes)) << c.what;
        EXPECT_NE(console.Text().find("The data image is damaged: chunk SPRT"), std::string::npos)
            << c.what << ": " << console.Text();
    }
    // The unchanged image still loads after all the failures, so they came from the changed words
    // and left nothing behind that stops a later load.
    ASSERT_TRUE(LoadAndRun(good));
    EXPECT_EQ(Sprite_Count(), 2);
}

TEST_F(SpriteTable, BoundingBoxesFollowTheModeAndTheFrameBitmaps) {
    CSprite s;
    s.m_width = s.m_height = 8;
    s.m_numb = 2;
    CBitmap32 a = CBitmap32::CreateFilled(8, 8, 0);
    CBitmap32 b = CBitmap32::CreateFilled(8, 8, 0);
    // Every pixel is set to 0, alpha included, so the one pixel placed in each bitmap is all that
    // the automatic box can find.
    for (uint32_t& p : std::span(a.GetPixelData(), 64)) p = 0;
    for (uint32_t& p : std::span(b.GetPixelData(), 64)) p = 0;
    a.GetPixelData()[2 * 8 + 3] = 0xFF000000;  // (3, 2)
    // An alpha of 1, the lowest above zero, already counts as part of the picture.
    b.GetPixelData()[5 * 8 + 6] = 0x01000000;  // (6, 5)
    s.m_bitmaps = {a, b};
    // The automatic box spans all the frames: left and top are the smaller of 3 and 6 and of 2 and
    // 5, right and bottom the larger. The edges are inclusive, so one pixel has left equal to
    // right.
    s.ComputeBoundingBox();
    EXPECT_EQ((std::array{s.m_bboxLeft, s.m_bboxTop, s.m_bboxRight, s.m_bboxBottom}), (std::array{3, 2, 6, 5}));

    s.SetBoundingBox({0, 0, 1, 1});  // not manual: nothing
    EXPECT_EQ(s.m_bboxRight, 6);
    s.SetBoundingBoxMode(SPRITE_BBOX_FULL);
    EXPECT_EQ((std::array{s.m_bboxLeft, s.m_bboxTop, s.m_bboxRight, s.m_bboxBottom}), (std::array{0, 0, 7, 7}));
    s.SetBoundingBoxMode(SPRITE_BBOX_MANUAL);
    s.SetBoundingBox({1, 2, 3, 4});
    // Computing again in manual mode must leave the box that was set, not go back to the pixels.
    s.ComputeBoundingBox();
    EXPECT_EQ((std::array{s.m_bboxLeft, s.m_bboxTop, s.m_bboxRight, s.m_bboxBottom}), (std::array{1, 2, 3, 4}));
    s.SetBoundingBoxMode(7);  // not a mode
    EXPECT_EQ(s.m_bboxMode, SPRITE_BBOX_MANUAL);
    // Without transparency the automatic mode ignores alpha and takes the whole frame, so the
    // right edge is 7 and not the 6 found above.
    s.m_transparent = false;
    s.SetBoundingBoxMode(SPRITE_BBOX_AUTOMATIC);
    EXPECT_EQ(s.m_bboxRight, 7);
    // The bounds of a single frame still come from its own pixels: 6 for frame 1. Frame 2 is past
    // the end and gives 0, where a wrap to frame 0 would give 3.
    EXPECT_EQ(s.GetFrameBounds(1).left, 6);
    EXPECT_EQ(s.GetFrameBounds(2).left, 0);

    // A size and an origin at the ends of the int range (a damaged entry) give the largest radius.
    s.m_width = INT32_MAX;
    s.m_xOrigin = INT32_MIN;
    // From the origin to the right edge is 2147483647 + 2147483648, about twice what an int32_t
    // holds, so the sum needs a wider type and the result has to be clamped.
    s.ComputeBoundingRadius();
    EXPECT_EQ(s.m_boundingRadius, INT32_MAX);
}
