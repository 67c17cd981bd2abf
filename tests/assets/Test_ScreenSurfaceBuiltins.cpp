// The display, screen, texture, surface and window builtins: screen and surface saves read back
// from their PNG files, pixels read through the builtins, surfaces into buffers, texture handles
// of every kind (made-up ones included), and the window's caption, size and position as SDL
// reports them. All on OpenGL (headless).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Test_AssetImage.h"
#include "assets/Function_Draw.h"
#include "assets/Sprite_Table.h"
#include "common/Test_BuiltinCall.h"
#include "common/Test_Support.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/MemoryManager.h"
#include "data/Buffer_Graphics.h"
#include "data/Buffer_Table.h"
#include "data/Buffer_Types.h"
#include "data/File_Manage.h"
#include "data/LoadSave_Paths.h"
#include "os/OS_Display.h"
#include "os/OS_Window.h"
#include "render/GR_AppSurface.h"
#include "render/GR_Bitmap.h"
#include "render/GR_Device.h"
#include "render/GR_Display.h"
#include "render/GR_Primitive.h"
#include "render/GR_ScreenRead.h"
#include "render/GR_Surface.h"
#include "render/GR_Window.h"
#include "writer/Writer_Chunks.h"

namespace {

using assettest::kHeight;
using assettest::kWidth;
using calltest::Call;
using calltest::Num;
using calltest::Str;

// Device words 0xAARRGGBB, the order of ReadPng and Screen. The draw colours passed to
// GR_Draw_SetColour run the other way, 0xBBGGRR, so 0x0000FF there comes back as kRed here.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

// Runs a builtin with number arguments only and keeps just the number of its result. The Call is
// gone on return, so tests that need the kind, text or pointer of a result make a Call themselves.
double Real(const char* name, std::vector<double> args) {
    std::vector<ScriptValue> values;
    for (double v : args) values.push_back(Num(v));
    return Call(name, std::move(values)).Real();
}

// The values of a one-row array result.
std::vector<double> Row(const Call& call) {
    const ScriptValue& result = call.Result();
    std::vector<double> row;
    // Anything but an array with a row gives an empty list, so a wrong result fails the caller's
    // comparison instead of being followed through a null pointer.
    if (result.Kind() != VALUE_ARRAY || !result.arr || result.arr->rowCount < 1) return row;
    for (int32_t i = 0; i < result.arr->rows[0].length; ++i) row.push_back(result.arr->rows[0].items[i].real);
    return row;
}

// A saved PNG as device words 0xAARRGGBB; empty when there is no such file.
struct Saved {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};
Saved ReadPng(const char* name) {
    Saved saved;
    int32_t size = 0;
    uint8_t* bytes = File_ReadFound(name, &size);
    // Width 0 therefore stands for "no file", which the case table for partial saves relies on.
    if (!bytes) return saved;
    const qxwriter::Picture picture = qxwriter::DecodePng({bytes, size_t(size)}, name);
    // The file bytes are this function's to free. The picture is still read below, so it must hold
    // pixels of its own.
    MemoryManager_Free(bytes);
    saved.width = picture.width;
    saved.height = picture.height;
    // Turns R, G, B, A bytes into one word: FF 00 00 FF becomes 0xFFFF0000. The bound i + 3 stops
    // before an incomplete last pixel.
    for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4)
        saved.pixels.push_back(uint32_t(picture.rgba[i + 3]) << 24 | uint32_t(picture.rgba[i]) << 16 |
                               uint32_t(picture.rgba[i + 1]) << 8 | picture.rgba[i + 2]);
    return saved;
}

// The columns [x, x + width) and rows [y, y + height) of a picture `stride` pixels wide.
std::vector<uint32_t> Part(const std::vector<uint32_t>& pixels, int32_t stride, int32_t x, int32_t y, int32_t width,
                           int32_t height) {
    // Nothing is clipped here, so the rectangle must lie inside the picture. With stride 32, x 24
    // and width 8, row 0 takes indices 24 to 31 and row 1 takes 56 to 63.
    std::vector<uint32_t> part;
    for (int32_t row = y; row < y + height; ++row)
        for (int32_t column = x; column < x + width; ++column) part.push_back(pixels[size_t(row * stride + column)]);
    return part;
}

// Runs the graphics builtins by name against a real OpenGL device, with script errors captured as
// text and file access pointed at temporary directories.
class ScreenBuiltins : public assettest::AssetDrawGL {
protected:
    void SetUp() override {
        AssetDrawGL::SetUp();
        // The function table is emptied before the graphics builtins are registered and again in
        // TearDown, so no registration carries over from one test to the next.
        Code_Function_Free();
        Graphics_RegisterBuiltins();
        Runtime_Error_SetCapture(true);
        LoadSave_SetSavePrePend(save_.Path());
        LoadSave_SetBundleDirectory(bundle_.Path());
    }
    void TearDown() override {
        // This fixture's own state is dropped first, while the device set up by the base class
        // still exists.
        Runtime_Error_Reset();
        Code_Function_Free();
        Buffer_ResetGraphicsServices();
        AssetDrawGL::TearDown();
    }
    // gtest builds a new fixture object for each test, so each gets fresh directories, and a file
    // saved by one test cannot satisfy or spoil a check in another.
    qxtest::TempDir save_, bundle_;
    static std::string TakeError() {
        // The text counts only while the error flag is up, so "" means that no error was raised.
        // Clearing the flag afterwards makes the next call report its own error and not this one.
        std::string text = Runtime_Error_Flag() ? Runtime_Error_Text() : "";
        Runtime_Error_ClearFlag();
        return text;
    }
    // Red over the top-left 20 x 10, green over a band lower down: a picture whose rows differ.
    static void DrawMarks() {
        // Red in 0xBBGGRR order. The far corner of a rectangle is included: 0 to 19 is 20 columns
        // and 0 to 9 is 10 rows.
        GR_Draw_SetColour(0x0000FF);
        GR_Draw_Rectangle(0, 0, 19, 9, false);
        GR_Draw_SetColour(0x00FF00);
        GR_Draw_Rectangle(0, 30, 39, 39, false);
        // Rectangles are gathered in a batch; without the flush a read of the back buffer could
        // miss them.
        GR_Batch_Flush();
    }
};

TEST_F(ScreenBuiltins, ScreenSavesMatchTheBackBufferAndPartsAreClippedToIt) {
    DrawMarks();
    const std::vector<uint32_t> screen = Screen();
    Call("screen_save", {Str("whole.png")});
    const Saved whole = ReadPng("whole.png");
    ASSERT_EQ(whole.width, uint32_t(kWidth));
    ASSERT_EQ(whole.height, uint32_t(kHeight));
    // screen_save writes every pixel opaque, so the expected picture is the screen with its alpha
    // forced to 255.
    std::vector<uint32_t> opaque = screen;
    for (uint32_t& p : opaque) p |= 0xFF000000u;
    EXPECT_EQ(whole.pixels, opaque);
    EXPECT_EQ(whole.pixels[0], kRed);
    // The first pixel of row 35, inside the green band of rows 30 to 39. A picture saved upside
    // down would fail here or at pixel 0.
    EXPECT_EQ(whole.pixels[size_t(35 * kWidth)], kGreen);

    struct Case {
        const char* name;
        int32_t x, y, width, height;
        int32_t savedX, savedY, savedWidth, savedHeight;  // width 0: no file
    };
    // The saved rectangle is the overlap of the request with the screen. For left.png, columns -10
    // to 39 leave 0 to 39, which is 40 wide; corner.png keeps 5 x 4 of its 50 x 50. above.png ends
    // just before row 0 and beyond.png starts just past the last column, so neither has any
    // overlap.
    const Case cases[] = {
        {"left.png", -10, 0, 50, 20, 0, 0, 40, 20},
        {"corner.png", kWidth - 5, kHeight - 4, 50, 50, kWidth - 5, kHeight - 4, 5, 4},
        {"above.png", 0, -40, 10, 40, 0, 0, 0, 0},
        {"beyond.png", kWidth, 0, 10, 10, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Call("screen_save_part", {Str(c.name), Num(c.x), Num(c.y), Num(c.width), Num(c.height)});
        const Saved part = ReadPng(c.name);
        // Also covers the cases without a file, where ReadPng gives width 0.
        ASSERT_EQ(part.width, uint32_t(c.savedWidth));
        if (c.savedWidth == 0) continue;
        EXPECT_EQ(part.height, uint32_t(c.savedHeight));
        EXPECT_EQ(part.pixels, Part(opaque, kWidth, c.savedX, c.savedY, c.savedWidth, c.savedHeight));
    }

    // The snapshot action's save keeps the alpha as read.
    ASSERT_TRUE(GR_Screen_SavePNG("snapshot.png"));
    EXPECT_EQ(ReadPng("snapshot.png").pixels, screen);
}

TEST_F(ScreenBuiltins, ScreenPixelsAreReadInScriptOrderThroughTheView) {
    DrawMarks();
    EXPECT_EQ(uint32_t(Real("draw_getpixel_ext", {5, 5})), 0xFF0000FFu);  // red as 0xAABBGGRR
    // draw_getpixel leaves out the alpha that draw_getpixel_ext returns. The fractions fall well
    // inside the green band, so the result is the same whether they are cut or rounded.
    EXPECT_EQ(uint32_t(Real("draw_getpixel", {5.4, 34.6})), 0x00FF00u);
    EXPECT_EQ(uint32_t(Real("draw_getpixel", {100, 100})), 0u);
    // A point off the screen reads as 0.
    EXPECT_EQ(GR_ReadScreenPixel(kWidth + 3, 0), 0u);
    // A view slot of the frame maps the room point into the window.
    GR_Window_SetViewMapping(0, 0, 0, kWidth, kHeight, 100, 100, kWidth, kHeight, 0, -1, -1);
    // A default layout keeps an earlier placement of the application surface from shifting the
    // point as well.
    g_GRAppSurfaceLayout = GR_AppSurfaceLayout{};
    EXPECT_EQ(uint32_t(Real("draw_getpixel", {105, 105})), 0x0000FFu);

    // Starting left of the screen costs no width here, unlike in screen_save_part: the bitmap is
    // still 8 wide and its first pixel is already green. The height is cut at the bottom edge,
    // from 300 to kHeight - 30.
    const std::unique_ptr<TBitmap> bitmap = GR_ReadScreenToBitmap(-4, 30, 8, 300);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 8);
    EXPECT_EQ(bitmap->GetHeight(), kHeight - 30);
    uint32_t first;
    // Copied rather than cast, so reading the row as a 32-bit word needs no alignment.
    std::memcpy(&first, bitmap->Row(0), 4);
    EXPECT_EQ(first, kGreen);
    // A start at kWidth leaves no column to read, and the result is null instead of an empty
    // bitmap.
    EXPECT_EQ(GR_ReadScreenToBitmap(kWidth, 0, 4, 4), nullptr);
}

TEST_F(ScreenBuiltins, ASurfaceDrawnCopiedSavedAndReadGivesTheSamePixelsEverywhere) {
    const double surface = Real("surface_create", {32, 16});
    // Drawing goes to the surface until the matching reset below, which has to come before the
    // checks so that later work is back on the previous target.
    ASSERT_EQ(Real("surface_set_target", {surface}), 1);
    GR_Draw_Clear(0xFF000000u);
    GR_Draw_SetColour(0xFF0000);  // blue, top rows only
    GR_Draw_Rectangle(0, 0, 31, 3, false);
    ASSERT_EQ(Real("surface_reset_target", {}), 1);

    // Opaque blue as 0xAABBGGRR. The same number in device order would be kRed, so the two orders
    // must not be mixed in these checks.
    EXPECT_EQ(uint32_t(Real("surface_getpixel_ext", {surface, 2, 1})), 0xFFFF0000u);
    EXPECT_EQ(uint32_t(Real("surface_getpixel", {surface, 2, 12})), 0u);
    const double copy = Real("surface_create", {32, 16});
    Real("surface_copy", {copy, 0, 0, surface});
    // Pixel (31, 3) is the last one of the blue band, so the copy has to reach the right edge and
    // the band's bottom row.
    EXPECT_EQ(uint32_t(Real("surface_getpixel", {copy, 31, 3})), 0xFF0000u);

    Call("surface_save", {Num(surface), Str("surface.png")});
    const Saved saved = ReadPng("surface.png");
    ASSERT_EQ(saved.width, 32u);
    ASSERT_EQ(saved.height, 16u);
    EXPECT_EQ(saved.pixels[0], kBlue);                 // top row, as drawn
    EXPECT_EQ(saved.pixels[size_t(15 * 32)], 0xFF000000u);

    // 32 x 16 pixels of 4 bytes make 2048 bytes, exactly one surface with no room to spare.
    const int32_t buffer = Buffer_Create(32 * 16 * 4, buffer_fixed, 1);
    Buffer_GetSurface(*Buffer_Get(buffer), int32_t(copy), 0, 0);
    std::vector<uint32_t> bytes(32 * 16);
    std::memcpy(bytes.data(), Buffer_Get(buffer)->GetData(), bytes.size() * 4);
    // The buffer holds the same words as ReadPng builds, so its pixels are in device order and
    // need no channel swap.
    EXPECT_EQ(bytes, saved.pixels);
    // And back: the buffer's pixels written into a third surface read the same.
    const double third = Real("surface_create", {32, 16});
    Buffer_SetSurface(*Buffer_Get(buffer), int32_t(third), 0);
    EXPECT_EQ(uint32_t(Real("surface_getpixel", {third, 0, 0})), 0xFF0000u);
    Buffer_Free(buffer);

    // A part reaching past the edge is cut to the surface; one wholly outside writes nothing.
    Call("surface_save_part", {Num(surface), Str("edge.png"), Num(24), Num(-2), Num(20), Num(6)});
    // Columns 24 to 43 are cut to 24 to 31 and rows -2 to 3 to 0 to 3, which gives the 8 x 4
    // checked below.
    const Saved edge = ReadPng("edge.png");
    EXPECT_EQ(edge.width, 8u);
    EXPECT_EQ(edge.height, 4u);
    EXPECT_EQ(edge.pixels, Part(saved.pixels, 32, 24, 0, 8, 4));
    Call("surface_save_part", {Num(surface), Str("outside.png"), Num(40), Num(0), Num(8), Num(8)});
    EXPECT_FALSE(File_NameExists("outside.png"));
}

TEST_F(ScreenBuiltins, MissingSurfacesAreReportedAndResizesChecked) {
    const double surface = Real("surface_create", {8, 8});
    {
        const Call pixel("surface_getpixel", {Num(99), Num(0), Num(0)});
        EXPECT_EQ(pixel.Kind(), uint32_t(VALUE_UNDEFINED));
        EXPECT_EQ(TakeError(), "Trying to use non-existing surface.");
    }
    // Here the destination exists and only the source is missing; that is reported with the same
    // text.
    Call("surface_copy", {Num(surface), Num(0), Num(0), Num(99)});
    EXPECT_EQ(TakeError(), "Trying to use non-existing surface.");

    struct Case {
        double id, width, height;
        const char* error;
        double result;  // -12345: undefined; -99: not looked at
    };
    const double app = GR_ApplicationSurfaceId();
    // The rows run in order on the same surface, so sizes carry over. The 24 x 12 row is the last
    // to resize it, which is why its width is expected to be 24 after the loop.
    const Case cases[] = {
        {surface, 16, 0, "Invalid surface dimensions", -12345},
        {surface, 8193, 8, "Invalid surface dimensions", -12345},
        {surface, 0, 8, "", -99},  // a width of 0 passes the check and goes on to the resize
        {surface, 24, 12, "", 1},
        {77, 24, 12, "Surface does not exist", -12345},
        {app, 320, 200, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const double result = Real("surface_resize", {c.id, c.width, c.height});
        if (c.result != -99) {
            EXPECT_EQ(result, c.result);
        }
        // Read in every round, also for the row whose result is ignored, so an error cannot leak
        // into the next row.
        EXPECT_EQ(TakeError(), c.error);
    }
    EXPECT_EQ(Real("surface_get_width", {surface}), 24);
    // The application surface takes the size when room drawing next prepares it.
    EXPECT_TRUE(GR_AppSurface().resizePending);
    // The new size is only noted at first; the surface itself changes in GR_AppSurface_Prepare.
    EXPECT_EQ(GR_AppSurface().pendingWidth, 320);
    GR_AppSurface_Prepare(kWidth, kHeight);
    // The id is asked for again, so the check does not depend on the surface keeping its id
    // through the resize.
    EXPECT_EQ(Real("surface_get_width", {double(GR_ApplicationSurfaceId())}), 320);
    EXPECT_EQ(Real("surface_create_ext", {8, 8, 0}), -1);
    EXPECT_EQ(TakeError(), "surface_create_ext() not supported");
}

TEST_F(ScreenBuiltins, TextureHandlesAreSlotsOrLivePageEntriesNeverAddresses) {
    // The second frame is only 4 rows high on a sprite of 8, so its place on the page differs from
    // the sprite's full size.
    ASSERT_TRUE(Load([](qxwriter::ImageWriter& w, qxwriter::TexturePacker& packer) {
        qxwriter::SpriteInfo sprite;
        sprite.name = "spr_page";
        sprite.width = sprite.height = 8;
        sprite.frames = {packer.Add(assettest::Solid(8, 8, 0xFF0000FF)), packer.Add(assettest::Solid(8, 4, 0x00FF00FF))};
        Sprite_RegisterChunkReader();
        qxwriter::AddSpriteChunk(w, {sprite});
        qxwriter::BackgroundInfo background;
        background.name = "bg_page";
        background.page = packer.Add(assettest::Solid(10, 6, 0x0000FFFF));
        qxwriter::AddBackgroundChunk(w, {background});
    }));
    // Set again after loading, so the error checks below do not depend on what Load does to the
    // capture state.
    Runtime_Error_SetCapture(true);
    const Call pageTexture("sprite_get_texture", {Num(0), Num(1)});
    ASSERT_EQ(pageTexture.Kind(), uint32_t(VALUE_PTR));
    // The pointer value is a page entry number, not an address. It is only compared and looked up,
    // never dereferenced.
    const auto handle = reinterpret_cast<intptr_t>(pageTexture.Result().ptr);
    EXPECT_GE(handle, GR_TPE_HANDLE_MIN);
    const Call exists("texture_exists", {pageTexture.Result()});
    // texture_exists answers 1 only for texture slots, as for the surface further down. A live
    // page entry gives 0 and still has UVs.
    EXPECT_EQ(exists.Real(), 0);
    // The frame's place on its page: four UVs, its offset, and its share of the untrimmed size.
    const TexturePageEntry* entry = GR_TPE_Get(handle);
    ASSERT_NE(entry, nullptr);
    const TextureEntry* page = GR_Texture_Get(GR_TPE_PageSlot(*entry));
    ASSERT_NE(page, nullptr);
    const std::vector<double> uvs = Row(Call("sprite_get_uvs", {Num(0), Num(1)}));
    ASSERT_EQ(uvs.size(), 8u);
    // A UV is a page pixel times the inverse page size: x 16 on a page 128 wide would be 0.125.
    // The lower edge uses cropHeight, the height stored on the page.
    EXPECT_DOUBLE_EQ(uvs[0], entry->x * double(page->invWidth));
    EXPECT_DOUBLE_EQ(uvs[3], (entry->y + entry->cropHeight) * double(page->invHeight));
    EXPECT_EQ(Row(Call("texture_get_uvs", {pageTexture.Result()})), uvs);
    // A background's handle is its page entry too; its UVs are the first four.
    const Call backgroundTexture("background_get_texture", {Num(0)});
    EXPECT_EQ(Call("texture_exists", {backgroundTexture.Result()}).Real(), 0);
    std::vector<double> backgroundUVs = Row(Call("texture_get_uvs", {backgroundTexture.Result()}));
    // texture_get_uvs gives eight values and background_get_uvs four, so the first list is
    // shortened before they are compared.
    backgroundUVs.resize(4);
    EXPECT_EQ(Row(Call("background_get_uvs", {Num(0)})), backgroundUVs);
    // {0, 0, 1, 1} is also the answer for a handle that names nothing. Without this check, two
    // failed lookups would compare equal and pass.
    EXPECT_NE(backgroundUVs, (std::vector<double>{0, 0, 1, 1}));
    Call("background_get_texture", {Num(4)});
    EXPECT_EQ(TakeError(), "Trying to get texture from non-existing background.");
    // Frame 3 of two is frame 1.
    EXPECT_EQ(reinterpret_cast<intptr_t>(Call("sprite_get_texture", {Num(0), Num(3)}).Result().ptr), handle);

    const double surface = Real("surface_create", {16, 16});
    const Call surfaceTexture("surface_get_texture", {Num(surface)});
    EXPECT_EQ(Call("texture_exists", {surfaceTexture.Result()}).Real(), 1);
    EXPECT_EQ(Row(Call("texture_get_uvs", {surfaceTexture.Result()})), (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1}));
    // The width of a 16 pixel surface texture is 1, so the result is not in pixels.
    EXPECT_EQ(Call("texture_get_width", {surfaceTexture.Result()}).Real(), 1);

    // A stale or made-up handle names nothing: it is never followed, and no slot has it.
    const int32_t stale = GR_TPE_Add(*entry);
    GR_TPE_Free(stale);
    // A freed entry, a number far above the first handle, a very large one and a negative one. All
    // must get the default answers without a lookup outside the tables.
    const intptr_t forged[] = {stale, intptr_t(GR_TPE_HANDLE_MIN) + 40000, intptr_t(0x7FFF0000), -5};
    for (intptr_t value : forged) {
        SCOPED_TRACE(value);
        const ScriptValue made = ScriptValue::FromPointer(reinterpret_cast<void*>(value));
        EXPECT_EQ(Call("texture_exists", {made}).Real(), 0);
        EXPECT_EQ(Row(Call("texture_get_uvs", {made})), (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1}));
        EXPECT_EQ(Call("texture_get_height", {made}).Real(), 1);
    }
    EXPECT_EQ(Call("sprite_get_texture", {Num(5), Num(0)}).Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(TakeError(), "Trying to get texture from non-existing sprite.");
}

TEST_F(ScreenBuiltins, TheSlotTableStopsBelowThePageEntryHandles) {
    // Takes slots until none is left. Some may be in use before the test starts, so the full table
    // is checked with GR_Texture_Count and not with the length of this list.
    std::vector<int32_t> slots;
    int32_t slot = 0;
    while ((slot = GR_Texture_AllocSlot()) >= 0) slots.push_back(slot);
    EXPECT_EQ(GR_Texture_Count(), GR_TEXTURE_MAX_SLOTS);
    // Slots and page entries share one range of handle values. A slot at or above
    // GR_TPE_HANDLE_MIN could not be told from a page entry.
    EXPECT_LT(slots.back(), GR_TPE_HANDLE_MIN);
    const uint32_t white = 0xFFFFFFFFu;
    EXPECT_EQ(GR_Texture_Create(1, 1, &white, 4), -1);
    // Gives the slots back, after which a texture can be created again: a full table is not a
    // lasting state.
    for (int32_t s : slots) GR_Texture_Free(s);
    EXPECT_GE(GR_Texture_Create(1, 1, &white, 4), 0);
}

TEST_F(ScreenBuiltins, GlobalScaleTakesOnlyPowersOfTwo) {
    Real("texture_global_scale", {4});
    EXPECT_EQ(GR_Texture_GetGlobalScale(), 4);
    // A refused value, here 3 and then 0, leaves the last accepted scale of 4 in place.
    Real("texture_global_scale", {3});
    EXPECT_EQ(TakeError(), "texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
    EXPECT_EQ(GR_Texture_GetGlobalScale(), 4);
    Real("texture_global_scale", {0});
    EXPECT_EQ(GR_Texture_GetGlobalScale(), 4);
    // 1 is a power of two as well, and it leaves the global scale at 1 for later tests.
    Real("texture_global_scale", {1});
    EXPECT_EQ(GR_Texture_GetGlobalScale(), 1);
}

TEST_F(ScreenBuiltins, DisplayResetAndTheVertexMethodAreStoredAsAsked) {
    struct Case {
        double antialias;
        int32_t samples;
    };
    // Counts of 3 and 1 are stored as 0 rather than moved to a neighbouring count, while 4 and 16
    // are kept.
    for (const Case& c : {Case{3, 0}, Case{4, 4}, Case{16, 16}, Case{1, 0}}) {
        // Zeroed in each round, so the 1 found afterwards must come from this call.
        GR_DeviceResetCountdown = 0;
        Real("display_reset", {c.antialias, 1});
        EXPECT_EQ(g_GRDevice.multisample, c.samples) << c.antialias;
        EXPECT_EQ(GR_DeviceResetCountdown, 1);
        EXPECT_TRUE(g_GRDevice.vsync);
    }
    GR_DeviceResetCountdown = 0;

    const GR_BatchStore store = GR_Batch_Store();
    // The order matters: method 1 comes last, and the check after method 3 expects to find it
    // still set.
    for (double method : {0.0, 2.0, 1.0}) {
        EXPECT_EQ(Real("display_set_windows_vertex_buffer_method", {method}), 0);
        EXPECT_EQ(Real("display_get_windows_vertex_buffer_method", {}), method);
    }
    // Method 3 flushes what is pending and changes nothing.
    GR_Draw_SetColour(0xFFFFFF);
    GR_Draw_Rectangle(0, 0, 3, 3, false);
    // Taken while the rectangle is still pending, so the flush shows as exactly one more draw
    // call.
    const int64_t calls = g_GRBatchStats.drawCalls;
    Real("display_set_windows_vertex_buffer_method", {3});
    EXPECT_EQ(g_GRBatchStats.drawCalls, calls + 1);
    EXPECT_EQ(Real("display_get_windows_vertex_buffer_method", {}), 1);
    EXPECT_EQ(GR_Batch_Store(), store);

    EXPECT_EQ(Real("display_set_windows_alternate_sync", {1}), 0);
    EXPECT_EQ(Real("display_get_windows_alternate_sync", {}), 1);
    EXPECT_EQ(GR_DeviceResetCountdown, 1);
    // The sync change has scheduled a reset; clearing the countdown keeps it from reaching later
    // code.
    GR_DeviceResetCountdown = 0;
}

TEST_F(ScreenBuiltins, DisplayQueriesAndModesComeFromTheDesktop) {
    const double width = Real("display_get_width", {}), height = Real("display_get_height", {});
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    const double depth = Real("display_get_colordepth", {});
    EXPECT_TRUE(depth == 32 || depth == 16) << depth;
    EXPECT_EQ(Real("display_get_orientation", {}), 0);
    OS_DisplayMode desktop;
    ASSERT_TRUE(OS_Display_GetDesktopMode(0, desktop));
    // A desktop that reports no refresh rate gives -1, not 0.
    EXPECT_EQ(Real("display_get_frequency", {}), desktop.refreshRate > 0 ? desktop.refreshRate : -1);
    // The desktop's own mode exists whatever the mode list holds; a size no mode has does not.
    EXPECT_EQ(Real("display_test_all", {width, height, -1, -1}), 1);
    EXPECT_EQ(Real("display_test_all", {width + 1, height, -1, -1}), 0);
    EXPECT_EQ(Real("display_set_size", {width + 1, height}), 0);
    // Asks for the size the desktop already has, so success can be checked without moving the
    // display to another size.
    EXPECT_EQ(Real("display_set_size", {width, height}), 1);
    EXPECT_EQ(Real("display_set_all", {width, height, 0, depth}), 1);
}

TEST_F(ScreenBuiltins, TheWindowShowsWhatItsBuiltinsSet) {
    SDL_Window* window = OS_Window_Sdl();
    ASSERT_NE(window, nullptr);
    Call("window_set_caption", {Str("Typing away")});
    // The caption is checked in SDL and through the builtin, so neither a value that is only
    // stored nor one that is only passed on would do.
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Typing away");
    EXPECT_EQ(Call("window_get_caption", {}).Text(), "Typing away");

    Real("window_set_position", {30, 40});
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(Real("window_get_x", {}), x);
    EXPECT_EQ(Real("window_get_y", {}), y);

    // A width of 0 changes nothing; a real size is applied by the reset it schedules.
    GR_DeviceResetCountdown = 0;
    Real("window_set_size", {0, 100});
    EXPECT_EQ(GR_DeviceResetCountdown, 0);
    // -1 means that no size has been requested.
    EXPECT_EQ(g_GRDevice.requestedWidth, -1);
    Real("window_set_size", {320, 200});
    EXPECT_EQ(GR_DeviceResetCountdown, 10);
    // No frame loop runs here to count down from 10, so the reset's preparation is called by hand.
    // The window has its new size after it, and the countdown is then cleared.
    GR_D3D_PrepareReset();
    GR_DeviceResetCountdown = 0;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(Real("window_get_width", {}), 320);
    EXPECT_EQ(Real("window_get_height", {}), 200);

    Real("window_set_colour", {0x123456});
    EXPECT_EQ(Real("window_get_color", {}), 0x123456);
    // Negative cursor numbers are ordinary values and come back unchanged.
    Real("window_set_cursor", {-3});
    EXPECT_EQ(Real("window_get_cursor", {}), -3);
    EXPECT_EQ(Real("window_get_visible", {}), 1);
    EXPECT_EQ(Real("window_get_stayontop", {}), 0);
}

// Each monitor gives the overlap as left, top, right, bottom, then its own rectangle in the same
// order. Without an overlap the first four are 0. The monitors are passed in, so no display is
// needed.
TEST(WindowVisibleRects, TwoMonitorsSideBySideGiveEightValuesEach) {
    const std::vector<GR_MonitorRect> monitors = {{0, 0, 800, 600}, {800, 0, 1824, 768}};
    EXPECT_EQ(GR_Window_VisibleRectsOn(monitors, 900, 100, 1000, 200),
              (std::vector<double>{0, 0, 0, 0, 0, 0, 800, 600, 900, 100, 1000, 200, 800, 0, 1824, 768}));
    // Straddling the seam: each gets its part; touching an edge is not overlapping.
    EXPECT_EQ(GR_Window_VisibleRectsOn(monitors, 700, 500, 900, 700),
              (std::vector<double>{700, 500, 800, 600, 0, 0, 800, 600, 800, 500, 900, 700, 800, 0, 1824, 768}));
    // Point (800, 600) is the outer corner of the first monitor, so that monitor's overlap stays
    // at zeros.
    EXPECT_EQ(GR_Window_VisibleRectsOn(monitors, 800, 600, 810, 610)[0], 0);
    EXPECT_TRUE(GR_Window_VisibleRectsOn({}, 0, 0, 1, 1).empty());
    // Edges between pixels: half a pixel on each side of the seam.
    EXPECT_EQ(GR_Window_VisibleRectsOn(monitors, 799.5, 100.25, 800.5, 200.75),
              (std::vector<double>{799.5, 100.25, 800, 200.75, 0, 0, 800, 600, 800, 100.25, 800.5, 200.75, 800, 0,
                                   1824, 768}));
}

// The builtin reads its rectangle as reals, on the displays there are.
TEST_F(ScreenBuiltins, WindowVisibleRectsTakesEdgesBetweenPixels) {
    int32_t x = 0, y = 0, width = 0, height = 0;
    // Needs the bounds of a real display, so a machine without one skips the test instead of
    // failing it.
    if (!OS_Display_Init() || !OS_Display_GetBounds(0, x, y, width, height)) GTEST_SKIP() << "no display";
    // Placed a little inside display 0, so nothing is cut off and the overlap must equal the
    // rectangle itself.
    const std::vector<double> rects =
        Row(Call("window_get_visible_rects", {Num(x + 10.5), Num(y + 20.25), Num(x + 30.5), Num(y + 40.75)}));
    // Stops the test before the first four values are taken from a shorter list. Further displays
    // add eight values each.
    ASSERT_GE(rects.size(), 8u);
    // Quarters and halves are exact in binary, so comparing for equality holds.
    EXPECT_EQ(std::vector<double>(rects.begin(), rects.begin() + 4),
              (std::vector<double>{x + 10.5, y + 20.25, x + 30.5, y + 40.75}));
}

}  // namespace
