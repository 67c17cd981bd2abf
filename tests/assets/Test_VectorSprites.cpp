// Vector sprites: the data as the writer makes it read back (both headers, versions without
// edges), damaged data left out or refused, gradient colours, frames wrapping, the fringe of
// anti-aliasing, and a sprite with solid, gradient and bitmap fills under a clipping mask drawn
// on the screen, culled by the reach its bounds give it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Test_AssetImage.h"
#include "Test_RecordedFont.h"
#include "assets/Function_Draw.h"
#include "assets/Sprite_Resource.h"
#include "assets/Sprite_Table.h"
#include "assets/Sprite_Vector.h"
#include "common/Test_BuiltinCall.h"
#include "common/Test_Screenshot.h"
#include "common/Test_Support.h"
#include "core/Code_Builtins.h"
#include "data/LoadSave_Paths.h"
#include "image/Image_Reader.h"
#include "render/GR_Texture.h"
#include "render/Test_DrawnVertices.h"
#include "writer/Writer_Assets.h"
#include "writer/Writer_Vector.h"

namespace {

using qxwriter::VectorDataInfo;
using qxwriter::VectorFillInfo;
using qxwriter::VectorItemInfo;
using qxwriter::VectorMeshInfo;
using qxwriter::VectorObjectInfo;

constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000;  // bytes R, G, B, A

// A w x h rectangle at (x, y), in twentieths, with its fringe: edges round it, offsets outward.
VectorMeshInfo Rectangle(float x, float y, float w, float h, int32_t fillStyle = 0) {
    VectorMeshInfo m;
    m.fillStyle = fillStyle;
    m.fillPoints = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    m.fillTriangles = {{0, 1, 2}, {0, 2, 3}};
    m.fillEdges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    m.fillOffsets = {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}};
    return m;
}

VectorItemInfo Shape(int32_t id, VectorFillInfo fill, VectorMeshInfo mesh) {
    VectorItemInfo item;
    item.id = id;
    item.subshapes.push_back({{fill}, {}, {mesh}});
    return item;
}

VectorFillInfo Solid(uint32_t rgba) {
    VectorFillInfo f;
    f.rgba = rgba;
    return f;
}

VectorObjectInfo Object(int32_t item, int32_t depth, int32_t clipDepth = 0) {
    VectorObjectInfo o;
    o.item = item;
    o.depth = depth;
    o.clipDepth = clipDepth;
    return o;
}

// One red 40 x 40 pixel square per frame, frame i's green channel i x 50.
VectorDataInfo Frames(int32_t count) {
    VectorDataInfo info;
    for (int32_t i = 0; i < count; ++i) {
        info.items.push_back(Shape(i, Solid(0xFF0000FF | uint32_t(i * 50) << 8), Rectangle(0, 0, 800, 800)));
        info.frames.push_back({{}, {Object(i, 1)}});
    }
    info.bounds = {0, 800, 0, 800};
    for (qxwriter::VectorFrameInfo& frame : info.frames) frame.bounds = info.bounds;
    return info;
}

struct Loaded {
    std::unique_ptr<CSprite> sprite = std::make_unique<CSprite>();
    bool ok = false;
    std::string fault;
};

Loaded LoadVector(std::vector<uint8_t> bytes, int32_t xOrigin = 0, int32_t yOrigin = 0) {
    Loaded loaded;
    ImageFault fault;
    ImageReader reader(bytes.data(), uint32_t(bytes.size()), fault);
    loaded.ok = loaded.sprite->LoadVectorData(reader, xOrigin, yOrigin);
    loaded.fault = fault.text;
    EXPECT_EQ(loaded.ok, !fault.failed);
    return loaded;
}

const VectorMesh& FirstMesh(const CSprite& s, size_t item = 0) {
    return s.GetVectorData()->items[item].subshapes[0].meshes[0];
}

class VectorRecorded : public assettest::RecordedFontTest {
protected:
    void TearDown() override {
        Draw_ResetSwitches();
        RecordedFontTest::TearDown();
    }
    static std::vector<rendertest::DrawnVertex> Drawn() {
        std::vector<rendertest::DrawnVertex> all;
        for (const rendertest::Drawn& d : rendertest::TakeDrawn())
            all.insert(all.end(), d.vertices.begin(), d.vertices.end());
        return all;
    }
};

TEST_F(VectorRecorded, BothHeadersAndEveryVersionReadBack) {
    struct Case {
        int32_t version;
        std::vector<uint8_t> tables;
        uint32_t firstWord;
        size_t edges;
    };
    const Case cases[] = {
        {4, {}, 0, 0},  // version 4 has no edges: no fringe either
        {6, std::vector<uint8_t>(16, 0xAB), 0x80000010u, 4},
        {5, {1, 2, 3}, 0x80000003u, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        VectorDataInfo info = Frames(2);
        info.version = c.version;
        info.jpegTables = c.tables;
        const std::vector<uint8_t> bytes = qxwriter::BuildVectorData(info);
        EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24, c.firstWord);
        const Loaded loaded = LoadVector(bytes, 20, 10);
        ASSERT_TRUE(loaded.ok) << loaded.fault;
        const CSprite& s = *loaded.sprite;
        EXPECT_EQ(s.m_kind, SPRITE_KIND_VECTOR);
        EXPECT_EQ(s.m_numb, 2);
        EXPECT_EQ(FirstMesh(s).fillTriangles.size(), 2u);
        EXPECT_EQ(FirstMesh(s).fillEdges.size(), c.edges);
        EXPECT_EQ(s.m_width, 40);
        EXPECT_EQ(s.m_bboxRight, 40);
        EXPECT_EQ(s.m_xOrigin, 20);
        EXPECT_FALSE(s.m_preciseCollision);  // no masks
        EXPECT_EQ(s.m_boundingRadius, 36);   // sqrt(20^2 + 30^2) = 36.06, truncated
        const SpriteBox frame = s.GetFrameBounds(1);
        EXPECT_EQ(frame.right, 40);
        EXPECT_EQ(frame.bottom, 40);
    }
}

TEST_F(VectorRecorded, DamagedDataIsLeftOutOrRefused) {
    // Indices that name no point, offsets that do not match the points, objects without items.
    VectorDataInfo info = Frames(1);
    VectorMeshInfo& mesh = info.items[0].subshapes[0].meshes[0];
    mesh.fillTriangles.push_back({0, 1, 4});
    mesh.fillEdges.push_back({9, 0});
    VectorMeshInfo second = Rectangle(0, 0, 100, 100);
    second.fillOffsets.pop_back();
    info.items[0].subshapes[0].meshes.push_back(second);
    info.frames[0].objects.push_back(Object(7, 2));
    info.frames[0].objects.push_back(Object(-1, 3));
    const Loaded kept = LoadVector(qxwriter::BuildVectorData(info));
    ASSERT_TRUE(kept.ok) << kept.fault;
    const VectorSubshape& sub = kept.sprite->GetVectorData()->items[0].subshapes[0];
    EXPECT_EQ(sub.meshes[0].fillTriangles.size(), 2u);
    EXPECT_EQ(sub.meshes[0].fillEdges.size(), 4u);
    EXPECT_TRUE(sub.meshes[1].fillEdges.empty());
    EXPECT_TRUE(sub.meshes[1].fillOffsets.empty());
    EXPECT_EQ(kept.sprite->GetVectorData()->frames[0].objects.size(), 1u);

    // A count the bytes left cannot hold fails the load, wherever the data is cut.
    const std::vector<uint8_t> whole = qxwriter::BuildVectorData(Frames(2));
    for (size_t length = 0; length < whole.size(); ++length) {
        const Loaded cut = LoadVector(std::vector<uint8_t>(whole.begin(), whole.begin() + ptrdiff_t(length)));
        EXPECT_FALSE(cut.ok) << length;
    }
    std::vector<uint8_t> huge = whole;
    huge[8] = huge[9] = huge[10] = 0xFF;  // the item count, after the header's two words
    EXPECT_FALSE(LoadVector(huge).ok);
    // Masks larger than their runs could ever describe.
    VectorDataInfo masked = Frames(1);
    masked.maskWidth = masked.maskHeight = 100000;
    masked.masks = {{0x85}};
    EXPECT_FALSE(LoadVector(qxwriter::BuildVectorData(masked)).ok);
}

TEST_F(VectorRecorded, BitmapsNeedTheirPixelsAndPaletteIndicesInThePalette) {
    VectorDataInfo info = Frames(1);
    VectorItemInfo raw;
    raw.kind = 2;
    raw.id = 7;
    raw.format = 6;
    raw.width = 2;
    raw.height = 2;
    raw.data = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 9};
    VectorItemInfo shortRaw = raw;
    shortRaw.data.resize(12);
    VectorItemInfo palette = raw;
    palette.format = 5;
    palette.data = {0, 1, 0, 0, 2, 0, 0, 0};  // rows of 4 bytes; index 2 lies past the palette
    palette.palette = {10, 20, 30, 255, 40, 50, 60, 128};
    info.items.insert(info.items.begin(), {raw, shortRaw, palette});
    info.frames[0].objects[0].item = 3;
    const Loaded loaded = LoadVector(qxwriter::BuildVectorData(info));
    ASSERT_TRUE(loaded.ok) << loaded.fault;
    const std::vector<VectorItem>& items = loaded.sprite->GetVectorData()->items;
    ASSERT_NE(GR_Texture_GetDevice(items[0].texture), nullptr);
    EXPECT_EQ(items[0].width, 2);
    EXPECT_EQ(items[1].texture, -1);
    const DeviceTexture* texture = GR_Texture_GetDevice(items[2].texture);
    ASSERT_NE(texture, nullptr);
    const auto texel = [&](int32_t x, int32_t y) {
        uint32_t word;
        std::memcpy(&word, &texture->systemCopy[size_t(y * texture->Width() + x) * 4], 4);
        return word;
    };
    EXPECT_EQ(texel(0, 0), 0xFF0A141Eu);
    EXPECT_EQ(texel(1, 0), 0x8028323Cu);
    EXPECT_EQ(texel(0, 1), 0u);
}

TEST_F(VectorRecorded, AQxsFileLoadsAsVectorData) {
    qxtest::TempDir dir;
    LoadSave_SetBundleDirectory(dir.Path());
    qxwriter::WriteVectorFile(dir.File("shape.qxs"), Frames(2));
    const std::vector<uint8_t> whole = qxwriter::BuildVectorData(Frames(2));
    qxtest::WriteFile(dir.File("cut.qxs"), std::string(whole.begin(), whole.end() - 8));
    CSprite sprite;
    EXPECT_TRUE(sprite.LoadVectorFile("shape.qxs", 5, 6));
    EXPECT_EQ(sprite.m_kind, SPRITE_KIND_VECTOR);
    EXPECT_EQ(sprite.m_numb, 2);
    EXPECT_EQ(sprite.m_yOrigin, 6);
    EXPECT_FALSE(sprite.m_preciseCollision);
    CSprite other;
    EXPECT_FALSE(other.LoadVectorFile("cut.qxs", 0, 0));
    EXPECT_FALSE(other.LoadVectorFile("missing.qxs", 0, 0));
    EXPECT_EQ(other.GetVectorData(), nullptr);
    LoadSave_SetBundleDirectory("");
}

TEST(VectorGradient, RatiosMixInEightPointEightFixedPoint) {
    VectorFill fill;
    fill.records = {{0, 0xFFFF0000}, {255, 0xFF0000FF}};  // opaque red, opaque blue
    EXPECT_EQ(VectorGradient_GetColour(fill, 128), 0xFE7F007Fu);
    EXPECT_EQ(VectorGradient_GetColour(fill, 0), 0xFFFF0000u);
    EXPECT_EQ(VectorGradient_GetColour(fill, 999), 0xFF0000FFu);
    fill.records = {{100, 0xFF00FF00}};
    EXPECT_EQ(VectorGradient_GetColour(fill, 5), 0xFF00FF00u);
    fill.records.clear();
    EXPECT_EQ(VectorGradient_GetColour(fill, 5), 0u);
    EXPECT_FLOAT_EQ(Sprite_FMod(-3, 10), 7);
    EXPECT_FLOAT_EQ(Sprite_FMod(-3, 0), -3);
}

TEST_F(VectorRecorded, FrameFiveOfThreeDrawsFrameTwo) {
    const Loaded loaded = LoadVector(qxwriter::BuildVectorData(Frames(3)));
    ASSERT_TRUE(loaded.ok);
    Drawn();
    loaded.sprite->DrawExt(5, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
    const std::vector<rendertest::DrawnVertex> vertices = Drawn();
    ASSERT_EQ(vertices.size(), 6u);
    // Each channel goes through (m x ((f x d) / 256)) >> 8: full channels come out one short.
    for (const rendertest::DrawnVertex& v : vertices) EXPECT_EQ(v.colour, 0xFEFE6300u);
    EXPECT_FLOAT_EQ(vertices[2].x, 140);
    EXPECT_FLOAT_EQ(vertices[2].y, 140);
}

TEST_F(VectorRecorded, ColourTransformsOfAnySizeHoldTheirChannels) {
    VectorDataInfo info = Frames(1);
    VectorObjectInfo& o = info.frames[0].objects[0];
    o.multiply = {INT32_MAX, INT32_MIN, 256, 256};  // red, green, blue, alpha
    o.add = {INT32_MAX, 0, INT32_MIN, 0};
    const Loaded loaded = LoadVector(qxwriter::BuildVectorData(info));
    ASSERT_TRUE(loaded.ok);
    Drawn();
    loaded.sprite->DrawExt(0, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
    const std::vector<rendertest::DrawnVertex> vertices = Drawn();
    ASSERT_FALSE(vertices.empty());
    EXPECT_EQ(vertices[0].colour, 0xFEFF0000u);
}

TEST_F(VectorRecorded, AnAntialiasingLevelOfZeroGivesAFringeOfNoWidth) {
    const Loaded loaded = LoadVector(qxwriter::BuildVectorData(Frames(1)));
    ASSERT_TRUE(loaded.ok);
    Drawn();
    Code_Function_Free();
    Graphics_RegisterBuiltins();
    for (const float level : {0.0f, 1.0f}) {
        SCOPED_TRACE(level);
        calltest::Call("draw_enable_swf_aa", {calltest::Num(1)});
        calltest::Call("draw_set_swf_aa_level", {calltest::Num(level)});
        loaded.sprite->DrawExt(0, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
        const std::vector<rendertest::DrawnVertex> vertices = Drawn();
        ASSERT_EQ(vertices.size(), 4u * 6 + 6);  // two triangles per edge, then the fill
        float left = 1000;
        for (const rendertest::DrawnVertex& v : vertices) left = std::min(left, v.x);
        if (level == 0) EXPECT_FLOAT_EQ(left, 100);
        else EXPECT_LT(left, 100);
        // The outer vertices fade to the edge colour: the draw colour with no alpha.
        EXPECT_EQ(vertices[2].colour >> 24, 0u);
    }
    Code_Function_Free();
}

// ---- a sprite of the data image on the screen ----

// Drawn at (100, 50): a 40-pixel mask (clip depth 10) over a red 80-pixel square (depth 5); a
// red-to-blue gradient 80 pixels wide at x 200 (depth 11, after the mask ends); and a 2 x 2
// bitmap (red, green / blue, white) stretched over 40 pixels at x 300 (depth 12). Bounds 240 x 80.
VectorDataInfo MaskedScene() {
    VectorDataInfo info;
    VectorItemInfo bitmap;
    bitmap.kind = 2;
    bitmap.id = 7;
    bitmap.width = bitmap.height = 2;
    bitmap.data = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    VectorFillInfo gradient;
    gradient.kind = 2;
    gradient.records = {{0, kRed}, {255, kBlue}};
    gradient.matrix = {20.48f, 0, -57344, 0, 0, 0};  // x 2000..3600 to the gradient's -16384..16384
    VectorFillInfo picture;
    picture.kind = 3;
    picture.bitmapKind = 1;
    picture.bitmapId = 7;
    picture.matrix = {1 / 400.0f, 0, -10, 0, 1 / 400.0f, 0};  // 400 twentieths a texel
    info.items = {bitmap,
                  Shape(1, Solid(kGreen), Rectangle(0, 0, 800, 800)),
                  Shape(2, Solid(kRed), Rectangle(0, 0, 1600, 1600)),
                  Shape(3, gradient, Rectangle(2000, 0, 1600, 800)),
                  Shape(4, picture, Rectangle(4000, 0, 800, 800))};
    info.frames = {{{}, {Object(1, 1, 10), Object(2, 5), Object(3, 11), Object(4, 12)}}};
    info.bounds = {0, 4800, 0, 1600};
    return info;
}

// Loads an image holding the scene as sprite 0 through the test's own loader.
bool LoadScene(const std::function<bool(const assettest::AssetFill&)>& load) {
    Sprite_RegisterChunkReader();
    return load([](qxwriter::ImageWriter& w, qxwriter::TexturePacker&) {
        qxwriter::SpriteInfo sprite;
        sprite.name = "spr_scene";
        sprite.extended = true;
        sprite.kind = 1;
        sprite.precise = true;  // so that the box and reach come from the vector bounds
        sprite.vectorData = qxwriter::BuildVectorData(MaskedScene());
        qxwriter::AddSpriteChunk(w, {sprite});
    });
}

class VectorGL : public assettest::AssetDrawGL {
protected:
    bool LoadSceneImage() {
        return LoadScene([this](const assettest::AssetFill& fill) { return Load(fill); });
    }
    static bool Near(uint32_t pixel, uint32_t expected) {
        for (int shift : {0, 8, 16})
            if (std::abs(int32_t(pixel >> shift & 0xFF) - int32_t(expected >> shift & 0xFF)) > 16) return false;
        return true;
    }
};

TEST_F(VectorGL, FillsShowInsideTheMaskAndNothingOfTheMaskedShapeOutsideIt) {
    ASSERT_TRUE(LoadSceneImage());
    CSprite& sprite = *Sprite_Get(0);
    ASSERT_EQ(sprite.m_kind, SPRITE_KIND_VECTOR);
    EXPECT_EQ(sprite.m_boundingRadius, 252);  // sqrt(240^2 + 80^2) = 252.98, truncated
    sprite.Draw(0, 100, 50);
    const std::vector<uint32_t> screen = Screen();
    qxtest::KeepScreenshot("vector_sprite_masked", screen, assettest::kWidth, assettest::kHeight);
    EXPECT_TRUE(Near(At(screen, 120, 70), 0xFFFF0000)) << std::hex << At(screen, 120, 70);
    EXPECT_TRUE(Near(At(screen, 138, 88), 0xFFFF0000));
    EXPECT_EQ(At(screen, 160, 110), assettest::kBlack);  // the red square outside the mask
    EXPECT_EQ(At(screen, 145, 70), assettest::kBlack);
    // The mask itself never shows: its green is counted into the stencil only.
    EXPECT_EQ(At(screen, 120, 70) & 0xFF00, At(screen, 138, 88) & 0xFF00);
    // The gradient runs from red to blue, unclipped.
    const uint32_t left = At(screen, 203, 70), right = At(screen, 277, 70);
    EXPECT_GT(left >> 16 & 0xFF, 200u);
    EXPECT_LT(left & 0xFF, 40u);
    EXPECT_GT(right & 0xFF, 200u);
    EXPECT_LT(right >> 16 & 0xFF, 40u);
    // The bitmap's four texels.
    EXPECT_TRUE(Near(At(screen, 310, 60), 0xFFFF0000)) << std::hex << At(screen, 310, 60);
    EXPECT_TRUE(Near(At(screen, 330, 60), 0xFF00FF00));
    EXPECT_TRUE(Near(At(screen, 310, 80), 0xFF0000FF));
    EXPECT_TRUE(Near(At(screen, 330, 80), 0xFFFFFFFF));
    EXPECT_EQ(At(screen, 345, 60), assettest::kBlack);
    // A second draw finds the stencil as the first left it.
    Clear();
    sprite.Draw(0, 100, 50);
    EXPECT_EQ(Screen(), screen);
}

TEST_F(VectorRecorded, ASpriteIsCulledByTheReachOfItsBounds) {
    ASSERT_TRUE(LoadScene([this](const assettest::AssetFill& fill) { return Load(fill); }));
    GR_View_Set(0, 0, 640, 480, 0);
    CSprite& sprite = *Sprite_Get(0);
    Drawn();
    sprite.Draw(0, -253, 50);  // its reach of 252 ends left of the view
    EXPECT_TRUE(Drawn().empty());
    sprite.Draw(0, -251, 50);
    EXPECT_FALSE(Drawn().empty());
}

}  // namespace
