// Window pixels to room coordinates and back, through the views of the last drawn frame.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <limits>

#include "render/GR_Device.h"
#include "render/GR_ViewMapping.h"
#include "render/GR_Window.h"

namespace {

// Checks the mapping between window pixels and room coordinates against a room that exists only as
// the global g_room. The fixture installs callbacks that read the room size, view visibility and
// pointer position from it, so a test changes g_room and the next query sees the change. Mouse
// sets the pointer and asks for the room position, which comes from a view mapping or, with no
// usable view, from scaling the room to the window. Each test starts from a fresh room, no views
// and a 640x480 window.
struct FakeRoom {
    bool exists = true;
    int32_t width = 640, height = 480;
    // No view is visible at first. There are 8 entries and they are read with at(), so a test that
    // shows view 8 or above throws.
    std::array<bool, 8> visible{};
    int32_t pointerX = 0, pointerY = 0;
};
FakeRoom g_room;

class ViewMapping : public ::testing::Test {
protected:
    void SetUp() override {
        g_room = FakeRoom{};
        GR_Device_ResetState();
        GR_Window_ResetState();
        GR_Window_ResetViewMappings();
        GR_MappingRoom room;
        // The callbacks capture nothing and read the global, so replacing g_room in a later SetUp
        // does not leave them with old data.
        room.room = [](int32_t& w, int32_t& h) {
            w = g_room.width;
            h = g_room.height;
            return g_room.exists;
        };
        room.viewVisible = [](int32_t view) { return g_room.visible.at(size_t(view)); };
        GR_Window_InstallMappingRoom(room);
        GR_WindowInput input;
        input.pointer = [](int32_t device, int32_t& x, int32_t& y) {
            // Only device 0 has a position; the others report 0, 0.
            x = device == 0 ? g_room.pointerX : 0;
            y = device == 0 ? g_room.pointerY : 0;
        };
        GR_Window_InstallInput(input);
        Window(640, 480);
    }
    void TearDown() override {
        // Empty callbacks replace the fixture's, so that tests of other suites do not read g_room.
        GR_Window_InstallMappingRoom(GR_MappingRoom{});
        GR_Window_InstallInput(GR_WindowInput{});
        GR_Window_ResetViewMappings();
        GR_Window_ResetState();
        GR_Device_ResetState();
    }
    static void Window(int32_t width, int32_t height) {
        // Client area and device get the same size, so window and device pixels match one to one
        // unless a test changes the layout.
        g_GRWindow.clientWidth = g_GRDevice.width = width;
        g_GRWindow.clientHeight = g_GRDevice.height = height;
    }
    // View v with its port where it shows, one to one unless the sizes differ.
    static void View(int32_t v, float portX, float portY, float portW, float portH, float viewX, float viewY,
                     float viewW, float viewH, float angle = 0) {
        GR_Window_SetViewMapping(v, portX, portY, portW, portH, viewX, viewY, viewW, viewH, angle, -1, -1);
        // A mapping alone is not enough for the mouse: the room must also report the view as
        // visible.
        g_room.visible.at(size_t(v)) = true;
    }
    static std::pair<int32_t, int32_t> Mouse(int32_t x, int32_t y) {
        g_room.pointerX = x;
        g_room.pointerY = y;
        // Values no test expects, so an output that was never written shows up in the comparison.
        int32_t roomX = -999, roomY = -999;
        GR_Window_GetMouseRoom(0, roomX, roomY);
        return {roomX, roomY};
    }
};

using Point = std::pair<int32_t, int32_t>;

TEST_F(ViewMapping, WithoutViewsTheRoomIsScaledToTheWindow) {
    Window(1280, 960);
    // The window is twice the 640x480 room, so the pointer is halved.
    EXPECT_EQ(Mouse(640, 480), Point(320, 240));
    EXPECT_EQ(Mouse(-20, 10), Point(-10, 5));  // outside the window, still signed
    g_room.exists = false;
    EXPECT_EQ(Mouse(640, 480), Point(640, 480));
    EXPECT_EQ(GR_Window_GetMouseRoomX(10), 0);
}

TEST_F(ViewMapping, TheHighestViewUnderThePointerWinsElseTheLowestCandidate) {
    View(0, 0, 0, 640, 480, 0, 0, 640, 480);
    View(1, 0, 0, 320, 240, 1000, 1000, 320, 240);
    // Port and room rectangle have the same size, so the pointer's offset in the port is added to
    // the view's origin: 1000 + 100.
    EXPECT_EQ(Mouse(100, 100), Point(1100, 1100));   // in both ports: view 1
    EXPECT_EQ(Mouse(400, 300), Point(400, 300));     // only view 0's room rectangle holds it
    // This replaces view 0's mapping, so that (500, 400) lies outside both ports. The lowest view
    // then extends past its port: 2000 + 500.
    View(0, 0, 0, 320, 240, 2000, 0, 320, 240);
    EXPECT_EQ(Mouse(500, 400), Point(2500, 400));    // in neither: through view 0
    g_room.visible[0] = false;                       // an invisible view is no candidate
    EXPECT_EQ(Mouse(500, 400), Point(1500, 1400));
    // View 1 is still visible, but a view with a surface is no candidate, and view 0 is hidden.
    // The answer falls back to scaling the room to the window, here one to one.
    GR_Window_SetViewMapping(1, 0, 0, 320, 240, 1000, 1000, 320, 240, 0, 3, -1);  // draws to a surface
    EXPECT_EQ(Mouse(500, 400), Point(500 * 640 / 640, 400));
}

TEST_F(ViewMapping, ScaledPortsMapProportionally) {
    // Two port pixels make one room unit: 100 + 200 * 320 / 640 = 200 and 50 + 100 * 240 / 480 =
    // 100.
    View(0, 0, 0, 640, 480, 100, 50, 320, 240);
    EXPECT_EQ(Mouse(200, 100), Point(200, 100));
    EXPECT_EQ(Mouse(201, 101), Point(200, 100));  // 100.5 and 50.5 round to even
}

TEST_F(ViewMapping, ARotatedViewMapsBackToTheSamePixel) {
    View(0, 0, 0, 640, 480, 0, 0, 640, 480, 90);
    int32_t roomX = 0, roomY = 0;
    ASSERT_TRUE(GR_Window_MapThroughView(0, 420, 240, roomX, roomY));  // 100 right of the port's centre
    EXPECT_EQ(roomX, 320);
    EXPECT_NE(roomY, 240);
    // The 100 pixels to the right become 100 units up or down. The direction is left open here;
    // the way back below must undo it whichever it is.
    EXPECT_EQ(std::abs(roomY - 240), 100);
    int32_t windowX = 0, windowY = 0;
    GR_Window_RoomToWindow(0, float(roomX), float(roomY), windowX, windowY);
    EXPECT_EQ(windowX, 420);
    EXPECT_EQ(windowY, 240);
}

// Views and points are the script's reals: one beyond every pixel number, or not a number, maps to
// the lowest int32, as the processor's conversion gives.
TEST_F(ViewMapping, ViewsAndPointsBeyondAnyPixelMapToTheLowestInteger) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Into {
        float viewX, viewWidth, angle;
    };
    // A huge or undefined origin, size or angle each spoils x by a different route. The call still
    // succeeds; only the converted number is the lowest integer.
    for (const Into& c : {Into{1e20f, 640, 0}, Into{nan, 640, 0}, Into{0, 1e30f, 0}, Into{-1e20f, 640, 90},
                          Into{0, 640, nan}}) {
        View(0, 0, 0, 640, 480, c.viewX, 0, c.viewWidth, 480, c.angle);
        int32_t roomX = 7, roomY = 8;
        ASSERT_TRUE(GR_Window_MapThroughView(0, 320, 240, roomX, roomY));
        EXPECT_EQ(roomX, INT32_MIN) << c.viewX << " " << c.viewWidth << " " << c.angle;
    }
    struct Back {
        float viewX, angle, x, y;
        int32_t windowX, windowY;
    };
    // In the first two cases only x is spoilt and y stays 240, so the axes are converted
    // separately. An undefined angle mixes into both.
    for (const Back& c : {Back{1e20f, 0, 320, 240, INT32_MIN, 240}, Back{nan, 0, 320, 240, INT32_MIN, 240},
                          Back{0, nan, 320, 240, INT32_MIN, INT32_MIN}, Back{0, 0, 1e20f, nan, INT32_MIN, INT32_MIN}}) {
        View(0, 0, 0, 640, 480, c.viewX, 0, 640, 480, c.angle);
        int32_t windowX = 7, windowY = 8;
        GR_Window_RoomToWindow(0, c.x, c.y, windowX, windowY);
        EXPECT_EQ(windowX, c.windowX) << c.viewX << " " << c.angle << " " << c.x;
        EXPECT_EQ(windowY, c.windowY) << c.viewX << " " << c.angle << " " << c.y;
    }
}

TEST_F(ViewMapping, KeepAspectLetterboxOffsetsTheMouse) {
    Window(1280, 720);
    g_GRDevice.keepAspect = true;
    // The picture is 640x480. The window would allow a scale of 2 across but only 1.5 down, so it
    // is shown as 960x720, with (1280 - 960) / 2 = 160 left over on each side.
    g_GRAppSurfaceLayout = {true, 640, 480, 1, 1};
    const GR_DisplayRect rect = GR_Window_GetDisplayRect();
    EXPECT_EQ(rect.left, 160);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 1120);
    EXPECT_EQ(rect.bottom, 720);
    EXPECT_EQ(Mouse(160, 0), Point(0, 0));
    // The offset comes off before the scale: (640 - 160) / 1.5 = 320 and 360 / 1.5 = 240.
    EXPECT_EQ(Mouse(640, 360), Point(320, 240));
    EXPECT_EQ(GR_Window_ViewMouseX(5), 160);  // an inactive view answers the offset
}

TEST_F(ViewMapping, AWindowWithoutSizeKeepsThePreviousAnswer) {
    View(0, 0, 0, 640, 480, 0, 0, 640, 480);
    // This first query supplies the answer that has to survive below.
    EXPECT_EQ(Mouse(30, 40), Point(30, 40));
    Window(0, 0);
    EXPECT_EQ(Mouse(300, 400), Point(30, 40));
    int32_t roomX = 7, roomY = 8;
    // View 0 is still set up, so it is the missing window size that makes this fail, and the
    // outputs keep their values.
    EXPECT_FALSE(GR_Window_MapThroughView(0, 1, 1, roomX, roomY));
    EXPECT_EQ(roomX, 7);
}

TEST_F(ViewMapping, InactiveAndOutOfRangeSlotsLeaveTheValues) {
    int32_t roomX = 7, roomY = 8;
    EXPECT_FALSE(GR_Window_MapThroughView(3, 1, 1, roomX, roomY));
    EXPECT_FALSE(GR_Window_MapThroughView(32, 1, 1, roomX, roomY));
    GR_Window_SetViewMapping(40, 0, 0, 1, 1, 0, 0, 1, 1, 0, -1, -1);  // ignored
    EXPECT_EQ(GR_Window_ViewMapping(40), nullptr);
    View(2, 0, 0, 0, 240, 0, 0, 640, 480);  // no port width
    EXPECT_FALSE(GR_Window_MapThroughView(2, 1, 1, roomX, roomY));
    EXPECT_EQ(roomX, 7);
    // A usable mapping goes in first, so that the null below comes from the clearing and not from
    // the zero port width.
    View(2, 0, 0, 640, 480, 0, 0, 640, 480);
    GR_Window_ClearViewMapping(2);
    EXPECT_EQ(GR_Window_ViewMapping(2), nullptr);
}

}  // namespace
