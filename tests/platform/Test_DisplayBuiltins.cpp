// The display, GUI and pointer builtins on a 640 x 480 window: the GUI size as room drawing sees
// it, pointer devices in GUI coordinates, virtual keys, the application surface switches and the
// adapters os_get_info lists.
#include <string>
#include <vector>

#include "common/Test_BuiltinCall.h"
#include "core/Error_Runtime.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"
#include "input/IO_Main.h"
#include "input/IO_VirtualButtons.h"
#include "os/OS_Gfx.h"
#include "platform/Test_PlatformSupport.h"
#include "render/GR_Device.h"
#include "render/GR_Display.h"
#include "render/GR_Services.h"
#include "render/GR_View.h"
#include "render/GR_Window.h"
#include "room/Room_Draw.h"
#include "runner/Runner_WindowHooks.h"

namespace {

using calltest::Call;
using calltest::Num;
using calltest::Str;

constexpr int32_t kWidth = 640, kHeight = 480;

class DisplayBuiltins : public platformtest::PlatformTest {
protected:
    // The window is created before the device is initialised at the same size. Both steps are
    // asserted here because a fatal failure in SetUp skips the test body, which would otherwise
    // run without a device; TearDown still runs.
    void SetUp() override {
        PlatformTest::SetUp();
        Runner_InstallWindowHooks();
        OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
        GR_ResetState();
        RoomDraw_ResetState();
        ASSERT_TRUE(GR_Window_Create(kWidth, kHeight));
        ASSERT_TRUE(GR_D3D_Init(kWidth, kHeight, 0));
    }
    void TearDown() override {
        RoomDraw_ResetState();
        GR_ResetState();
        PlatformTest::TearDown();
    }
    static std::string Answer(const char* name, std::vector<ScriptValue> args = {}) {
        Call call(name, std::move(args));
        return platformtest::Describe(call.Result());
    }
};

TEST_F(DisplayBuiltins, TheGUISizeReachesTheGUIPass) {
    EXPECT_EQ(Answer("display_get_gui_width"), "<real 640>") << "no GUI size: the window's";
    EXPECT_EQ(Answer("display_set_gui_size", {Num(320), Num(240)}), "<real 0>");
    EXPECT_EQ(Answer("display_get_gui_width"), "<real 320>");
    EXPECT_EQ(Answer("display_get_gui_height"), "<real 240>");
    GR_Matrix view, inverse;
    float tx, ty, sx, sy;
    // The scale is the window's size over the GUI's: 640 / 320 and 480 / 240 both give 2. The view
    // rectangle set by GUI_Begin below stays in GUI units, 320 by 240.
    GUI_BuildMatrices(view, inverse, tx, ty, sx, sy);
    EXPECT_EQ(sx, 2.0f);
    EXPECT_EQ(sy, 2.0f);
    GUI_Begin();
    EXPECT_EQ(g_GRView.viewRect.right, 320);
    EXPECT_EQ(g_GRView.viewRect.bottom, 240);

    // Maximising overrides the 320 by 240 set above: the width reads as the window's 640 again,
    // while the two arguments are kept as the x and y scale.
    EXPECT_EQ(Answer("display_set_gui_maximise", {Num(2), Num(3)}), "<kind 5>");
    EXPECT_EQ(Answer("display_get_gui_width"), "<real 640>");
    EXPECT_TRUE(GUI_State().maximise);
    EXPECT_EQ(GUI_State().xScale, 2.0f);
    EXPECT_EQ(GUI_State().yScale, 3.0f);
}

TEST_F(DisplayBuiltins, PointerDevicesMapToTheGUI) {
    IO_Frame().mouseX[0] = 101;
    IO_Frame().mouseY[0] = 51;
    IO_Frame().mouseX[9] = 7;
    struct Case {
        const char* name;
        std::vector<ScriptValue> args;
        const char* result;
    };
    // Devices run from 0 to 9, so 9 is the last good index, and 10 and -1 lie just outside. The
    // GUI builtins answer a bad index with a value of kind 5, but device_mouse_raw_x answers it
    // with real 0.
    std::vector<Case> cases;
    cases.push_back({"device_mouse_x_to_gui", {Num(0)}, "<real 101>"});  // no GUI size: the raw position
    cases.push_back({"device_mouse_raw_x", {Num(0)}, "<real 101>"});
    cases.push_back({"Tarrow_MouseYRaw", {Num(0)}, "<real 51>"});
    cases.push_back({"device_mouse_x_to_gui", {Num(9)}, "<real 7>"});
    cases.push_back({"device_mouse_x_to_gui", {Num(10)}, "<kind 5>"});
    cases.push_back({"device_mouse_y_to_gui", {Num(-1)}, "<kind 5>"});
    cases.push_back({"device_mouse_raw_x", {Num(10)}, "<real 0>"});
    cases.push_back({"device_mouse_check_button", {Num(0), Num(1)}, "<real 0>"});
    cases.push_back({"device_get_tilt_x", {}, "<real 0>"});
    cases.push_back({"device_is_keypad_open", {}, "<real 0>"});
    for (Case& c : cases) EXPECT_EQ(Answer(c.name, std::move(c.args)), c.result) << c.name;

    Call size("display_set_gui_size", {Num(320), Num(240)});
    // With a GUI half the window's size the positions are halved and the fraction is dropped: 101
    // gives 50.5 and so 50, and 51 gives 25.5 and so 25.
    EXPECT_EQ(Answer("device_mouse_x_to_gui", {Num(0)}), "<real 50>");
    EXPECT_EQ(Answer("device_mouse_y_to_gui", {Num(0)}), "<real 25>");
}

TEST_F(DisplayBuiltins, VirtualKeysAreAddedShownHiddenAndDeletedByHandle) {
    EXPECT_EQ(Answer("virtual_key_add", {Num(0), Num(0), Num(64), Num(64), Num(32)}), "<real 1>");
    // A handle is the slot's index plus one, so handle 1 is slot 0. The pointer is kept for the
    // whole test, and each later check reads the flags of this same slot.
    const VirtualButton* button = IO_GetVirtualButton(0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->flags, VIRTUAL_BUTTON_IN_USE);
    EXPECT_EQ(button->right, 64);
    EXPECT_EQ(button->key, 32);
    Call show("virtual_key_show", {Num(1)});
    EXPECT_EQ(button->flags, VIRTUAL_BUTTON_IN_USE | VIRTUAL_BUTTON_SHOWN);
    Call hide("Tarrow_HideVirtualKey", {Num(1)});
    EXPECT_EQ(button->flags, VIRTUAL_BUTTON_IN_USE);
    // These are the handles just outside the valid range of 1 to IO_VIRTUAL_BUTTONS. Handle 0
    // would stand for slot -1, so it has to be refused before it is used as an index.
    for (double handle : {0.0, double(IO_VIRTUAL_BUTTONS + 1)}) {
        Runtime_Error_ClearFlag();
        Call bad("virtual_key_show", {Num(handle)});
        EXPECT_EQ(Runtime_Error_Flag() ? Runtime_Error_Text() : "", "Illegal virtual key handle") << handle;
    }
    Call remove("virtual_key_delete", {Num(1)});
    EXPECT_EQ(button->flags, 0);

    // The delete above freed the only key in use, so exactly IO_VIRTUAL_BUTTONS adds fill the
    // table and the next one gets no handle.
    for (int32_t i = 0; i < IO_VIRTUAL_BUTTONS; ++i) Call fill("virtual_key_add", {Num(0), Num(0), Num(1), Num(1), Num(1)});
    EXPECT_EQ(Answer("virtual_key_add", {Num(0), Num(0), Num(1), Num(1), Num(1)}), "<kind 5>") << "every key in use";
}

TEST_F(DisplayBuiltins, TheApplicationSurfaceSwitchesAndPosition) {
    EXPECT_EQ(Answer("application_surface_is_enabled"), "<real 1>");
    Call off("application_surface_enable", {Num(0.5)});  // exactly 0.5 is false
    EXPECT_EQ(Answer("application_surface_is_enabled"), "<real 0>");
    Call on("application_surface_enable", {Num(1)});
    EXPECT_EQ(Answer("application_surface_is_enabled"), "<real 1>");
    Call position("application_get_position", {});
    EXPECT_EQ(position.Kind(), VALUE_ARRAY);
    // Whether the window has the focus depends on the desktop the test runs on, so only the kind
    // of the answer is compared.
    EXPECT_EQ(Answer("window_has_focus").substr(0, 5), "<real");
}

TEST_F(DisplayBuiltins, OsGetInfoListsTheAdapters) {
    ASSERT_FALSE(g_Adapters.empty());
    Call info("os_get_info", {});
    const CDS_Map* map = DS_GetMap(int32_t(info.Real()));
    ASSERT_NE(map, nullptr);
    const DS_MapEntry* name = map->Find(Str("video_adapter_0_name"));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->value.GetText(), g_Adapters[0].description);
    EXPECT_NE(map->Find(Str("video_adapter_0_device_identifier")), nullptr);
    // The answer is the id of a map in the shared pool, not the map itself, so the test has to
    // destroy it once the entries have been read.
    DS_MapDestroy(int32_t(info.Real()));
}

}  // namespace
