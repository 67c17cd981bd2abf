// The game window's procedure: what it hands to input, and the window state its messages change.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/Options_Game.h"
#include "core/Options_Runner.h"
#include "core/Run_State.h"
#include "os/OS_Display.h"
#include "os/OS_Window.h"
#include "render/GR_Device.h"
#include "render/GR_Window.h"

namespace {

// Log of what the window procedure passed on, in call order, as text such as "down 17" or "press 1
// 3,-4". The Record functions append to it, so comparing it with a list checks both the calls and
// their order.
std::vector<std::string> g_calls;

// The " repeat" suffix makes an unexpected auto-repeat fail a comparison, since the expected lists
// hold bare entries such as "down 65".
void RecordDown(uint32_t key, bool repeat) { g_calls.push_back("down " + std::to_string(key) + (repeat ? " repeat" : "")); }
void RecordUp(uint32_t key) { g_calls.push_back("up " + std::to_string(key)); }
void RecordMouseDown(int32_t button, int32_t x, int32_t y) {
    g_calls.push_back("press " + std::to_string(button) + " " + std::to_string(x) + "," + std::to_string(y));
}
// The release position is left out of the log, so these tests pin only which button went up.
void RecordMouseUp(int32_t button, int32_t, int32_t) { g_calls.push_back("release " + std::to_string(button)); }
int g_focusLost = 0;

// Just the shift test passes these; elsewhere the scancode stays 0 and the side comes from
// rightHand alone.
constexpr int32_t kLeftShiftScan = 225, kRightShiftScan = 229;

// `system` marks a key pressed together with Alt, which is what separates Alt+F4 from a plain F4
// below.
OS_WindowMessage Key(OS_MessageKind kind, uint32_t key, bool rightHand = false, int32_t scancode = 0,
                     bool system = false) {
    OS_WindowMessage m;
    m.kind = kind;
    m.key = key;
    m.rightHand = rightHand;
    m.scancode = scancode;
    m.system = system;
    return m;
}

// The fixed position has a negative y, so the logged "3,-4" also shows that the sign survives the
// trip to the handler.
OS_WindowMessage Button(OS_MessageKind kind, int32_t button) {
    OS_WindowMessage m;
    m.kind = kind;
    m.button = button;
    m.x = 3;
    m.y = -4;
    return m;
}

// A size message carries the width in x and the height in y.
OS_WindowMessage Size(int32_t width, int32_t height, int32_t kind = OS_SIZE_RESTORED) {
    OS_WindowMessage m;
    m.kind = OS_MessageKind::Size;
    m.x = width;
    m.y = height;
    m.sizeKind = kind;
    return m;
}

// The window, device, run state and options are globals, so they are reset both before and after
// each test; otherwise a posted quit or a running countdown would leak into the next one.
class GameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Runner_ResetOptions();
        Option_Reset();
        RunState_Reset();
        GR_Device_ResetState();
        GR_Window_ResetState();
        GR_WindowInput input;
        input.keyDown = RecordDown;
        input.keyUp = RecordUp;
        input.mouseDown = RecordMouseDown;
        input.mouseUp = RecordMouseUp;
        GR_Window_InstallInput(input);
        GR_Window_SetFocusLostHandler([] { ++g_focusLost; });
        g_calls.clear();
        g_focusLost = 0;
    }
    void TearDown() override {
        // The handlers come out before the window is destroyed, so nothing raised on its way down
        // reaches the recorders.
        GR_Window_InstallInput(GR_WindowInput{});
        GR_Window_SetFocusLostHandler(nullptr);
        GR_Window_Destroy();
        GR_Window_ResetState();
        GR_Device_ResetState();
        RunState_Reset();
        Runner_ResetOptions();
        Option_Reset();
    }
    // Returns the log and leaves it empty, so each check sees only the calls made since the
    // previous Take.
    static std::vector<std::string> Take() { return std::exchange(g_calls, {}); }
};

using Calls = std::vector<std::string>;

// Ctrl and Alt are each reported twice, first by the generic code and then by the code of their
// side: 17 with rightHand gives 17 then 163, and 18 without it gives 18 then 164. Key 65 has no
// sides and comes through once.
TEST_F(GameWindow, ModifiersGoGenericThenSided) {
    GR_Window_Proc(Key(OS_MessageKind::KeyDown, 17, true));
    GR_Window_Proc(Key(OS_MessageKind::KeyUp, 17, true));
    GR_Window_Proc(Key(OS_MessageKind::KeyDown, 18, false, 0, true));
    GR_Window_Proc(Key(OS_MessageKind::KeyDown, 65));
    EXPECT_EQ(Take(), (Calls{"down 17", "down 163", "up 17", "up 163", "down 18", "down 164", "down 65"}));
}

// Both shifts are held, then the right one is let go first. A procedure that remembered only the
// last side pressed would report "up 160" here instead of "up 161", leaving the right shift stuck
// down for input.
TEST_F(GameWindow, RightShiftReleasesAsRightEvenAfterLeftShiftWentDown) {
    GR_Window_Proc(Key(OS_MessageKind::KeyDown, 16, true, kRightShiftScan));
    GR_Window_Proc(Key(OS_MessageKind::KeyDown, 16, false, kLeftShiftScan));
    GR_Window_Proc(Key(OS_MessageKind::KeyUp, 16, true, kRightShiftScan));
    GR_Window_Proc(Key(OS_MessageKind::KeyUp, 16, false, kLeftShiftScan));
    EXPECT_EQ(Take(), (Calls{"down 16", "down 161", "down 16", "down 160", "up 16", "up 161", "up 16", "up 160"}));
}

// With no return path the key is swallowed and a quit is posted. With one, the game is ended
// through New_Room instead, and the key still reaches input.
TEST_F(GameWindow, AltF4ClosesUnlessTheGameWasLaunchedByAnother) {
    GR_Window_Proc(Key(OS_MessageKind::KeyDown, 115, false, 0, true));
    EXPECT_TRUE(Runner_QuitPosted());
    EXPECT_EQ(Take(), Calls{});
    // Clears the quit posted above, so that the second half sees only what its own key press does.
    RunState_Reset();

    g_Options.returnPath = "/games/launcher.win";
    GR_Window_Proc(Key(OS_MessageKind::KeyDown, 115, false, 0, true));
    EXPECT_FALSE(Runner_QuitPosted());
    EXPECT_EQ(New_Room, NEW_ROOM_END_GAME);
    EXPECT_EQ(Take(), Calls{"down 115"});

    GR_Window_Proc(Key(OS_MessageKind::KeyDown, 115));  // F4 without Alt is a key like any other
    EXPECT_EQ(Take(), Calls{"down 115"});
}

// The count runs 1, 2, 1, 0 and stays at 0 on the extra release, which is still handed to input.
TEST_F(GameWindow, CaptureLastsWhileAnyButtonIsDown) {
    GR_Window_Proc(Button(OS_MessageKind::ButtonDown, 1));
    GR_Window_Proc(Button(OS_MessageKind::ButtonDown, 2));
    GR_Window_Proc(Button(OS_MessageKind::ButtonUp, 1));
    EXPECT_EQ(g_GRWindow.captureCount, 1);
    GR_Window_Proc(Button(OS_MessageKind::ButtonUp, 2));
    EXPECT_EQ(g_GRWindow.captureCount, 0);
    GR_Window_Proc(Button(OS_MessageKind::ButtonUp, 3));  // never below 0
    EXPECT_EQ(g_GRWindow.captureCount, 0);
    EXPECT_EQ(Take(), (Calls{"press 1 3,-4", "press 2 3,-4", "release 1", "release 2", "release 3"}));
}

// SDL sends no size message when it makes the window, so the first one is the player's unless it
// repeats the size the window was made at.
TEST_F(GameWindow, OnlyAFirstSizeMessageOfTheCreationSizeIsSkipped) {
    struct Case {
        int32_t width, height;
        bool counts;
    };
    // The 640x500 case matches the creation width but not the height: both must match for the
    // message to be skipped.
    for (const Case c : {Case{640, 480, false}, Case{1000, 500, true}, Case{640, 500, true}}) {
        // SetUp runs once for the whole test, so each pass has to restore the not-yet-sized state
        // by itself.
        GR_Window_ResetState();
        GR_DeviceResetCountdown = 0;
        ASSERT_TRUE(GR_Window_Create(640, 480));
        GR_Window_Proc(Size(c.width, c.height));
        EXPECT_EQ(g_GRWindow.changed, c.counts) << c.width << "x" << c.height;
        EXPECT_EQ(GR_DeviceResetCountdown, c.counts ? 10 : 0) << c.width << "x" << c.height;
        if (c.counts) EXPECT_EQ(g_GRDevice.requestedWidth, c.width);
        GR_Window_Destroy();
    }
}

TEST_F(GameWindow, SizeMessagesRequestAResetTenFramesLater) {
    ASSERT_TRUE(GR_Window_Create(800, 600));
    GR_Window_Proc(Size(800, 600));  // the creation's own
    EXPECT_FALSE(g_GRWindow.changed);
    EXPECT_EQ(GR_DeviceResetCountdown, 0);

    // The same size again now counts: only the first message can be taken for the creation's own.
    GR_Window_Proc(Size(800, 600));
    EXPECT_TRUE(g_GRWindow.changed);
    EXPECT_EQ(g_GRDevice.requestedWidth, 800);
    EXPECT_EQ(g_GRDevice.requestedHeight, 600);
    EXPECT_EQ(GR_DeviceResetCountdown, 10);

    // 4 is neither 0 nor 10, so an untouched countdown can be told from a cleared or restarted
    // one.
    GR_DeviceResetCountdown = 4;
    GR_Window_Proc(Size(0, 0, OS_SIZE_MINIMIZED));  // minimised: nothing
    EXPECT_EQ(GR_DeviceResetCountdown, 4);
    // One zero dimension voids the pair: the usable height of 300 is dropped too and both requests
    // become -1, yet the reset is still scheduled.
    GR_Window_Proc(Size(0, 300, OS_SIZE_MAXIMIZED));
    EXPECT_EQ(g_GRDevice.requestedWidth, -1);
    EXPECT_EQ(g_GRDevice.requestedHeight, -1);
    EXPECT_EQ(GR_DeviceResetCountdown, 10);

    // In full screen a size message must not start the countdown.
    g_GRDevice.fullscreen = true;
    GR_DeviceResetCountdown = 0;
    GR_Window_Proc(Size(1024, 768));
    EXPECT_EQ(GR_DeviceResetCountdown, 0);
}

TEST_F(GameWindow, SetSizeAndFullScreenSetTheCountdown) {
    GR_Window_SetSize(0, 400);
    EXPECT_EQ(g_GRDevice.requestedWidth, -1);
    GR_Window_SetSize(320, 200);
    EXPECT_EQ(g_GRDevice.requestedWidth, 320);
    EXPECT_EQ(GR_DeviceResetCountdown, 10);
    GR_DeviceResetCountdown = 1;  // a full-screen change pending wins
    GR_Window_SetSize(330, 200);
    EXPECT_EQ(GR_DeviceResetCountdown, 1);

    GR_DeviceResetCountdown = 0;
    // The options are built from their defaults with only the Alt+Enter bit set.
    Option_Set([] {
        GameOptions options;
        options.bits = kOptionAltEnterToggles;
        return options;
    }());
    OS_WindowMessage menu;
    menu.kind = OS_MessageKind::KeyMenu;
    // Enter, arriving as a menu key. The toggle sets the countdown to 1, where a size change sets
    // 10.
    menu.key = 13;
    GR_Window_Proc(menu);
    EXPECT_TRUE(GR_Window_GetFullscreen());
    EXPECT_EQ(GR_DeviceResetCountdown, 1);
}

// One message object is reused and only its kind changes. Close posts the same quit as Alt+F4.
TEST_F(GameWindow, FocusAndCloseMessages) {
    OS_WindowMessage m;
    m.kind = OS_MessageKind::FocusLost;
    GR_Window_Proc(m);
    EXPECT_FALSE(GR_Window_IsActive());
    EXPECT_EQ(g_focusLost, 1);
    m.kind = OS_MessageKind::FocusGained;
    GR_Window_Proc(m);
    EXPECT_TRUE(GR_Window_IsActive());
    m.kind = OS_MessageKind::Close;
    GR_Window_Proc(m);
    EXPECT_TRUE(Runner_QuitPosted());
}

// No window is created here, so the setters must keep their values without one. A null caption
// reads back as an empty string, and UTF-8 bytes come back unchanged.
TEST_F(GameWindow, CursorColourCaptionAndLimitsAreKept) {
    GR_Window_SetCursor(-20);
    EXPECT_EQ(GR_Window_GetCursor(), -20);
    GR_Window_SetCursor(-30);  // outside the table: only the kind
    EXPECT_EQ(GR_Window_GetCursor(), -30);
    GR_Window_SetColour(0x123456);
    EXPECT_EQ(GR_Window_GetColour(), 0x123456u);
    GR_Window_SetCaption(nullptr);
    EXPECT_STREQ(GR_Window_Caption(), "");
    GR_Window_SetCaption("Caf\xC3\xA9");
    EXPECT_STREQ(GR_Window_Caption(), "Caf\xC3\xA9");
    GR_Window_SetMaxWidth(800);
    EXPECT_EQ(g_GRWindow.maxWidth, 800);
}

TEST_F(GameWindow, CreationClampsToTheDesktopAndKeepsTheHeadersSize) {
    int32_t x, y, desktopWidth, desktopHeight;
    if (!OS_Display_Init() || !OS_Display_GetBounds(0, x, y, desktopWidth, desktopHeight)) GTEST_SKIP() << "no display";
    ASSERT_TRUE(GR_Window_Create(desktopWidth + 500, desktopHeight + 500));
    EXPECT_EQ(g_GRWindow.clientWidth, desktopWidth);
    EXPECT_LE(g_GRWindow.clientHeight, desktopHeight);
    EXPECT_EQ(GR_Window_GetWidth(), desktopWidth);
    // The base size keeps what was asked for while the client size is clamped: on a desktop 1920
    // wide, 2420 is requested, the client gets 1920 and the base stays 2420.
    EXPECT_EQ(g_GRWindow.baseWidth, desktopWidth + 500);
    EXPECT_STREQ(GR_Window_Caption(), GR_Window_DefaultCaption());
    // The query starts 10 pixels outside the desktop's top left corner. With a 1920 wide desktop
    // at 0,0 it spans -10,-10 to 20,30: the overlap's left edge is clipped to 0, its bottom stays
    // 30, and entry 6 is the display's right edge, 1920.
    const std::vector<double> rects = GR_Window_GetVisibleRects(x - 10, y - 10, x + 20, y + 30);
    ASSERT_GE(rects.size(), 8u);
    EXPECT_EQ(rects[0], x);
    EXPECT_EQ(rects[3], y + 30);
    EXPECT_EQ(rects[6], x + desktopWidth);
}

}  // namespace
