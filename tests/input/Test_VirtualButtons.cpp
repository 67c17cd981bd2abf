// Virtual buttons: the options file's section, the per-frame hit test against the pointer block
// with its edges, drawing over the frame on the recording device, and the saved-game record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/Code_Constant.h"
#include "data/Buffer_Core.h"
#include "data/Buffer_Record.h"
#include "data/Buffer_Table.h"
#include "data/Ini_File.h"
#include "input/IO_Main.h"
#include "input/IO_VirtualButtons.h"
#include "render/GR_Window.h"
#include "render/Test_DrawnVertices.h"
#include "render/Test_RenderSupport.h"

namespace {

// Checks virtual buttons from their table through to the key and mouse states they raise, and also
// how the table is loaded, drawn and saved. Tests write entries straight into the global table or
// load them from INI text, feed pointer events in, and run frames that copy the pointer block and
// then update the input. The drawing tests read back recorded vertices, and the save tests pass
// the table through a buffer. Table, services and input state outlive a test, so the fixtures
// reset them on both sides.
constexpr int32_t kKeyA = 65, kKeyB = 66;

// Fills the table entry in place and returns it, so callers can go on to set flags or texture
// offsets. The far edges are stored beside the size and must agree with it: left 10 and width 40
// give right 50, one past the last column. The index has to be valid, since the pointer is used
// unchecked.
VirtualButton& Entry(int32_t index, int32_t left, int32_t top, int32_t width, int32_t height, int32_t key,
                     int32_t button = 0) {
    VirtualButton& b = *IO_GetVirtualButton(index);
    b.flags = VIRTUAL_BUTTON_IN_USE;
    b.left = left, b.top = top, b.width = width, b.height = height;
    b.right = left + width, b.bottom = top + height;
    b.key = key, b.button = button;
    return b;
}

class VirtualButtons : public testing::Test {
protected:
    void SetUp() override {
        IO_ResetState();
        IO_InstallVirtualButtonServices({});
        IO_Update();  // the first latch
    }
    void TearDown() override {
        IO_InstallVirtualButtonServices({});
        IO_ResetState();
        // The save tests derived from this fixture create buffers, which would otherwise stay for
        // the next test.
        Buffer_Reset();
    }
    // One frame as the main loop runs it: the pointer block copied, then the input update.
    static void Frame() {
        // The copy comes first because the hit test inside the update works on it. A press made
        // before the frame is therefore seen at once, while a move needs a second frame, and tests
        // that slide the pointer call Frame twice.
        IO_CopyPointerBlock();
        IO_Update();
    }
    // Moves before pressing, so the pointer is already in place when the button goes down.
    static void Touch(int32_t x, int32_t y) {
        Input_OnMouseMove(x, y);
        Input_OnMouseDown(1, x, y);
    }
    // The key's three states of this frame as "phr" letters, '-' for each one not raised.
    static std::string KeyEdges(int32_t key) {
        // The first letter is built as a string so that + joins the others; bare chars would be
        // added as numbers.
        return std::string(1, IO_KeyPressed(key) ? 'p' : '-') + (IO_KeyHeld(key) ? 'h' : '-') +
               (IO_KeyReleased(key) ? 'r' : '-');
    }
};

TEST_F(VirtualButtons, TheOptionsSectionFillsFreeEntriesInUseAndNotShown) {
    Code_Constant_Init();
    IniFile ini;
    ini.LoadFromString(
        "[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=6\nTEXTURE=pad.png\n"
        "[IO_BUTTON_0]\nX=10\nY=20\nW=30\nH=40\nU=5\nV=6\nKEY=A\n"
        "[IO_BUTTON_1]\nKEY=zed\n"
        "[IO_BUTTON_2]\nKEY=vk_Space\n"
        "[IO_BUTTON_3]\nKEY=MB_LEFT\nBUTTON=MB_LEFT\n"
        "[IO_BUTTON_4]\nKEY=VK_NOSUCHKEY\nBUTTON=left\n"
        "[IO_BUTTON_5]\nKEY= x\nBUTTON=MB_RIGHT\n");
    Entry(1, 0, 0, 0, 0, kKeyB);  // taken already: the file's buttons go around it
    // With entry 1 occupied, the file's buttons 0 to 5 land in entries 0, 2, 3, 4, 5 and 6.
    IO_LoadVirtualButtons(ini);
    struct Expected {
        int32_t index, key, button;
    };
    // "vk_Space" does not begin with the capital prefix, so it gives its first character; the INI
    // reader trims " x" to "x".
    const Expected expected[] = {{0, 65, 0}, {2, 122, 0}, {3, 'v', 0}, {4, 0, 1}, {5, 0, 0}, {6, 'x', 2}};
    // A key text without a known prefix gives its first character, so "zed" is 122. An MB_ name
    // used as a key, an unknown VK_ name and the bare word "left" as a button all give 0 instead
    // of stopping the load.
    for (const Expected& e : expected) {
        const VirtualButton& b = *IO_GetVirtualButton(e.index);
        SCOPED_TRACE(e.index);
        EXPECT_EQ(b.flags, VIRTUAL_BUTTON_IN_USE);
        EXPECT_EQ(b.key, e.key);
        EXPECT_EQ(b.button, e.button);
        // The id follows the table entry, not the number of the file's section: section 1 becomes
        // id 2.
        EXPECT_EQ(b.id, e.index);
    }
    const VirtualButton& first = *IO_GetVirtualButton(0);
    EXPECT_EQ(first.left, 10);
    // The far edges are derived on loading: 20 + 40 = 60 here and 10 + 30 = 40 for the right.
    EXPECT_EQ(first.bottom, 60);
    EXPECT_EQ(first.right, 40);
    EXPECT_EQ(first.u, 5);
    EXPECT_EQ(IO_VirtualButtonTexture(), "pad.png");
    EXPECT_EQ(IO_FindFreeVirtualButton(), 7);

    IniFile space;
    space.LoadFromString("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=1\n[IO_BUTTON_0]\nKEY=VK_SPACE\n");
    // A second load adds to the table instead of replacing it, so its only button goes to entry 7,
    // the first free one.
    IO_LoadVirtualButtons(space);
    EXPECT_EQ(IO_GetVirtualButton(7)->key, 32);
}

TEST_F(VirtualButtons, AFullTableSkipsTheRestOfTheFile) {
    // Leaves just entry 127 free: the file's first button takes it and the second finds no room.
    for (int32_t i = 0; i < IO_VIRTUAL_BUTTONS - 1; ++i) Entry(i, 0, 0, 1, 1, kKeyA);
    IniFile ini;
    ini.LoadFromString("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=3\n[IO_BUTTON_0]\nKEY=q\n[IO_BUTTON_1]\nKEY=r\n");
    IO_LoadVirtualButtons(ini);
    EXPECT_EQ(IO_GetVirtualButton(127)->key, 'q');
    EXPECT_EQ(IO_FindFreeVirtualButton(), -1);
    IO_DeleteVirtualButton(5);
    // An index outside the table has to be ignored; the next search still finds 5, the entry
    // really freed.
    IO_DeleteVirtualButton(500);
    EXPECT_EQ(IO_FindFreeVirtualButton(), 5);
    IO_DeleteAllVirtualButtons();
    EXPECT_EQ(IO_FindFreeVirtualButton(), 0);
}

TEST_F(VirtualButtons, ATouchIsPressedThenHeldThenReleasedAndSlidingOutReleases) {
    // Entry 0 covers 10 to 49 and entry 1 covers 30 to 69 on both axes. So (20, 20) touches only
    // the first, (40, 40) both, and (60, 60) only the second.
    Entry(0, 10, 10, 40, 40, kKeyA);
    Entry(1, 30, 30, 40, 40, kKeyB);  // overlaps entry 0 around (40, 40)
    Touch(20, 20);
    Frame();
    // Pressed and held do not overlap for a virtual key: the first frame shows the press alone and
    // the following ones the hold alone.
    EXPECT_EQ(KeyEdges(kKeyA), "p--");
    Frame();
    EXPECT_EQ(KeyEdges(kKeyA), "-h-");
    EXPECT_EQ(KeyEdges(kKeyB), "---");
    Input_OnMouseMove(40, 40);  // into the overlap
    Frame();  // a move reaches the copy one frame after its latch
    EXPECT_EQ(KeyEdges(kKeyB), "---");
    Frame();
    // Sliding into the overlap adds the second key without letting go of the first, so one pointer
    // can hold several buttons.
    EXPECT_EQ(KeyEdges(kKeyA), "-h-");
    EXPECT_EQ(KeyEdges(kKeyB), "p--");
    Input_OnMouseMove(60, 60);  // out of entry 0, still inside entry 1
    Frame();
    Frame();
    EXPECT_EQ(KeyEdges(kKeyA), "--r");
    EXPECT_EQ(KeyEdges(kKeyB), "-h-");
    Input_OnMouseUp(1, 60, 60);
    // A release takes effect in a single frame, unlike a move.
    Frame();
    EXPECT_EQ(KeyEdges(kKeyB), "--r");
    Frame();
    EXPECT_EQ(KeyEdges(kKeyB), "---");
    EXPECT_EQ(IO_PreviousPointerRecord(0).state, 0u);  // the hit test clears what it read
}

TEST_F(VirtualButtons, MouseButtonEntriesEntriesPast31AndBadCodesRaiseNothingElse) {
    Entry(0, 0, 0, 100, 100, 0, 2);    // the right mouse button
    Entry(1, 0, 0, 100, 100, 300);     // no such key
    Entry(2, 0, 0, 100, 100, -4);      // no such key
    Entry(3, 0, 0, 100, 100, 0, 0);    // neither key nor button
    Entry(4, 0, 0, 100, 100, 0, 4);    // no such button
    Entry(40, 0, 0, 100, 100, kKeyB);  // beyond the hit mask
    VirtualButton& hidden = Entry(5, 0, 0, 100, 100, kKeyA);
    hidden.flags = VIRTUAL_BUTTON_IN_USE;  // in use and not shown still works
    Touch(50, 50);
    Frame();
    EXPECT_TRUE(IO_MouseButtonPressed(2, 0));
    EXPECT_TRUE(IO_KeyPressed(kKeyA));
    EXPECT_FALSE(IO_KeyPressed(kKeyB));
    Frame();
    EXPECT_TRUE(IO_MouseButtonHeld(2, 0));
    EXPECT_FALSE(IO_KeyHeld(kKeyB));
    const IO_FrameState& f = IO_Frame();
    int32_t raised = 0;
    // Adding up the whole key array shows whether the codes 300 and -4 were wrapped or clamped
    // onto some other key.
    for (uint8_t held : f.held) raised += held;
    EXPECT_EQ(raised, 1);  // key A alone
    // Button code 4 must not be clamped to the highest real button.
    EXPECT_FALSE(IO_MouseButtonHeld(3, 0));
}

// The translation sits in the last row, so a window point maps to x * 0.5 + 100 and y * 0.5. It
// lives at namespace scope because the callback that reads it captures nothing.
GR_Matrix g_halfScale = {{0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1}};

TEST_F(VirtualButtons, PointersMapThroughTheWindowToGuiMatrix) {
    IO_VirtualButtonServices services;
    services.windowToGui = [](GR_Matrix& m) { m = g_halfScale; };
    IO_InstallVirtualButtonServices(services);
    Entry(0, 110, 10, 10, 10, kKeyA);  // window (20..39, 20..39)
    // Window x 39 maps to 119.5, still inside 110 to 120; x 40 below maps to exactly 120, the far
    // edge, which no longer counts as inside.
    Touch(39, 39);
    Frame();
    EXPECT_TRUE(IO_KeyPressed(kKeyA));
    Input_OnMouseMove(40, 39);
    Frame();
    Frame();
    EXPECT_TRUE(IO_KeyReleased(kKeyA));
}

}  // namespace

// ---- drawing ----

namespace {

// Global because the overlay callbacks capture nothing and still have to count their calls.
int g_begun = 0, g_ended = 0;

class VirtualButtonDrawing : public rendertest::RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        IO_ResetState();
        ASSERT_TRUE(GR_Window_Create(200, 100));
        StartDevice();
        ASSERT_TRUE(GR_D3D_BeginFrame());
        // Discards whatever has been recorded so far, so the test's vertex count covers its own
        // drawing only.
        rendertest::TakeDrawn();
        g_begun = g_ended = 0;
    }
    void TearDown() override {
        IO_InstallVirtualButtonServices({});
        IO_ResetState();
        RecordingTest::TearDown();
    }
};

TEST_F(VirtualButtonDrawing, ShownEntriesAreWhiteRectanglesScaledFromTheGuiToTheWindow) {
    IO_VirtualButtonServices services;
    // A GUI 400 wide over a window 200 wide halves x. The negative height gives no usable scale,
    // and y is expected to stay as it is.
    services.guiSize = [](int32_t& w, int32_t& h) { w = 400, h = -1; };
    services.beginOverlay = [] { ++g_begun; };
    services.endOverlay = [] { ++g_ended; };
    IO_InstallVirtualButtonServices(services);
    IO_DrawVirtualButtons();
    EXPECT_EQ(g_begun, 0);  // nothing shown: nothing done
    // Spans 10 to 60 across, which becomes 5 to 30 in the window, while 20 to 40 down is
    // unchanged.
    Entry(0, 10, 20, 50, 20, kKeyA).flags |= VIRTUAL_BUTTON_SHOWN;
    Entry(1, 0, 0, 10, 10, kKeyB);  // not shown
    Entry(7, 0, 50, 400, 50, kKeyB).flags |= VIRTUAL_BUTTON_SHOWN;
    Input_OnMouseMove(10, 40);
    Input_OnMouseDown(1, 10, 40);
    IO_CopyPointerBlock();
    IO_Update();
    IO_Update();  // entry 0 pressed: it is drawn the same
    IO_DrawVirtualButtons();
    EXPECT_EQ(g_begun, 1);
    EXPECT_EQ(g_ended, 1);
    std::vector<rendertest::DrawnVertex> all;
    // Vertices of all draw calls are joined, so the check does not depend on how the rectangles
    // are split into batches.
    for (const rendertest::Drawn& d : rendertest::TakeDrawn()) all.insert(all.end(), d.vertices.begin(), d.vertices.end());
    // Two shown entries, each of two triangles with three corners, make 12.
    ASSERT_EQ(all.size(), 12u);
    const float expected[12][2] = {{5, 20}, {30, 20}, {30, 40}, {30, 40}, {5, 40}, {5, 20},
                                   {0, 50}, {200, 50}, {200, 100}, {200, 100}, {0, 100}, {0, 50}};
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(all[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(all[i].y, expected[i][1]);
        EXPECT_FLOAT_EQ(all[i].z, 0.5f);
        EXPECT_EQ(all[i].colour, 0xFFFFFFFFu);
        EXPECT_EQ(all[i].u, 0);
    }
}

}  // namespace

// ---- the saved-game record ----

namespace {

class VirtualButtonSaves : public VirtualButtons {
protected:
    // Alignment 1 keeps padding out of the record. The buffer starts at 64 bytes and must be able
    // to grow: two entries of 44 bytes and the 8-byte header already need 96.
    static int32_t NewBuffer() { return Buffer_Create(64, buffer_grow, 1); }
    // Copies the entries by value, so the snapshot keeps its contents while the table is changed
    // or reloaded.
    static std::vector<VirtualButton> Table() {
        std::vector<VirtualButton> table;
        for (int32_t i = 0; i < IO_VIRTUAL_BUTTONS; ++i) table.push_back(*IO_GetVirtualButton(i));
        return table;
    }
    // Compares raw bytes, which also covers fields the tests do not name. The sizes are compared
    // first so that memcmp stays within both vectors.
    static bool Same(const std::vector<VirtualButton>& a, const std::vector<VirtualButton>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(VirtualButton)) == 0;
    }
};

TEST_F(VirtualButtonSaves, TheTableComesBackWhole) {
    Entry(0, 1, 2, 3, 4, kKeyA).u = -7;
    Entry(9, -5, 6, 7, 8, 0, 3).flags |= VIRTUAL_BUTTON_SHOWN;
    Entry(127, 100000, 2, 3, 4, 255).v = 99;
    const std::vector<VirtualButton> saved = Table();
    IBuffer* buffer = Buffer_Get(NewBuffer());
    IO_SaveState(buffer);
    IO_DeleteAllVirtualButtons();
    // Entry 3 was empty when the table was saved, so loading has to clear it again as well as
    // restore the others.
    Entry(3, 0, 0, 1, 1, kKeyB);
    // Writing left the position at the end of the record; loading reads from the current position,
    // so it must be rewound.
    buffer->Seek(0, 0);
    ASSERT_TRUE(IO_LoadState(buffer));
    EXPECT_TRUE(Same(Table(), saved));
}

TEST_F(VirtualButtonSaves, ARecordThatIsNotOneOfOursChangesNothing) {
    Entry(2, 1, 2, 3, 4, kKeyA);
    const std::vector<VirtualButton> before = Table();
    struct Case {
        const char* what;
        int32_t format, count, entries;
    };
    // Format 851 is the accepted one and the table holds 128 entries, so each case breaks one
    // condition: the format, the count's upper or lower limit, or the length of the data.
    const Case cases[] = {
        {"another format", 850, 1, 1},
        {"129 entries", 851, 129, 129},
        {"a negative count", 851, -1, 0},
        {"fewer entries than counted", 851, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IBuffer* buffer = Buffer_Get(NewBuffer());
        BufferRecordWriter out(buffer);
        out.WriteS32(c.format);
        out.WriteS32(c.count);
        for (int32_t i = 0; i < c.entries; ++i) {
            // An entry is two 16-bit values followed by ten 32-bit ones, the order the loader
            // expects.
            buffer->Write(buffer_s16, BufferOperand::OfInteger(1));
            buffer->Write(buffer_s16, BufferOperand::OfInteger(i));
            for (int32_t field = 0; field < 10; ++field) out.WriteS32(field == 8 ? 300 : 7);
        }
        buffer->Seek(0, 0);
        EXPECT_FALSE(IO_LoadState(buffer));
        // In the last case two complete entries can be read before the data runs out, so this
        // holds only if nothing is stored until the whole record has been read.
        EXPECT_TRUE(Same(Table(), before));
    }
}

TEST_F(VirtualButtonSaves, AShortRecordOverwritesOnlyTheEntriesItHolds) {
    Entry(0, 1, 2, 3, 4, kKeyA);
    Entry(1, 1, 2, 3, 4, kKeyB);
    IBuffer* buffer = Buffer_Get(NewBuffer());
    BufferRecordWriter out(buffer);
    out.WriteS32(851);
    // A count below the table size is valid: the single zeroed entry replaces entry 0 and frees
    // it, while entry 1 keeps its key.
    out.WriteS32(1);
    buffer->Write(buffer_s16, BufferOperand::OfInteger(0));
    buffer->Write(buffer_s16, BufferOperand::OfInteger(0));
    for (int32_t field = 0; field < 10; ++field) out.WriteS32(0);
    buffer->Seek(0, 0);
    ASSERT_TRUE(IO_LoadState(buffer));
    EXPECT_EQ(IO_GetVirtualButton(0)->flags, 0);
    EXPECT_EQ(IO_GetVirtualButton(1)->key, kKeyB);
}

}  // namespace
