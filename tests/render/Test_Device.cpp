// The device's life: creation with its console lines and fallbacks, adapters and modes, resets,
// scenes and presentation, and shut-down; on the recording device, and once on OpenGL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Test_RenderSupport.h"
#include "common/Test_DataImageSupport.h"
#include "common/Test_Support.h"
#include "render/GR_Device.h"
#include "render/GR_Display.h"
#include "render/GR_Texture.h"

namespace {

using rendertest::ExpectInOrder;
using rendertest::Lines;
using rendertest::RecordingTest;

using Device = RecordingTest;

// The texts are looked for in this order in what the console printed, so a start-up step that
// moves needs its entry moved too.
const char* const kCreationLines[] = {
    "Enable DwmEnableMMCSS\n",
    "Create D3D9Ex interface\n",
    "Enumerate Adapters\n",
    "Selected Resolution: 640x480\n",
    "Prepare to create device\n",
    "Creating D3D device - ARGB=32bit, D24S8, SwapEffect=Copy, Hardware vertex processing\n",
    "Creating screen render target\n",
    "Get Device Caps\n",
    "Graphics initialisation end...\n",
};

// The log is taken once and then filtered by call name, because taking it empties the recorder.
// The same start-up is checked three ways: by what it printed, by what it called and by the
// settings it left.
TEST_F(Device, CreationAnnouncesItsStepsAndLeavesTheStateRestored) {
    qxtest::ConsoleCapture console;
    ASSERT_TRUE(GR_D3D_Init(640, 480, 0));
    ExpectInOrder(console.Text(), std::vector<std::string>(std::begin(kCreationLines), std::end(kCreationLines)));
    const std::vector<std::string> log = OS_GfxRecord_TakeLog();
    EXPECT_EQ(Lines(log, "CreateSystem"), std::vector<std::string>{"CreateSystem extended"});
    // These fields recur in the tests below and can be read against the console lines: 0x42 goes
    // with hardware vertex processing and 0x22 with software, swap3 is Copy and swap1 Discard,
    // depth75 is D24S8 and depth80 is D16. The interval 0x80000000 presents without waiting for
    // the blank.
    EXPECT_EQ(Lines(log, "CreateDevice"),
              std::vector<std::string>{"CreateDevice 0 1 0x42 640x480 count1 ms0 swap3 windowed depth75 interval0x80000000"});
    // The 1 x 1 white texture for untextured primitives.
    EXPECT_EQ(Lines(log, "CreateTexture"), std::vector<std::string>{"CreateTexture 1x1 1 0x0 21 1 tex1"});
    ASSERT_NE(g_GRDevice.defaultTexture, nullptr);
    GfxLockedRect locked;
    ASSERT_EQ(g_GRDevice.defaultTexture->LockRect(0, locked, nullptr, GFX_LOCK_READONLY), GFX_OK);
    EXPECT_EQ(*static_cast<uint32_t*>(locked.bits), 0xFFFFFFFFu);
    g_GRDevice.defaultTexture->UnlockRect(0);
    // Drops what reading the texture recorded, so that the shut-down check further down sees
    // nothing but the two releases. The lines in log were copied earlier and are not affected.
    OS_GfxRecord_TakeLog();
    EXPECT_EQ(Lines(log, "SetViewport"), std::vector<std::string>{"SetViewport 0 0 640 480 0 1"});
    EXPECT_FALSE(g_GPUState.Dirty());
    EXPECT_EQ(g_GRDevice.width, 640);
    EXPECT_EQ(g_GRDevice.renderTargetCount, 4);
    EXPECT_EQ(GR_AntiAliasLevels(), 2 + 4);  // the default adapter takes 2 and 4 samples
    EXPECT_EQ(GR_D3D_FogCaps(), 1);

    // No frame has been presented yet, so the three rates print as zeros.
    qxtest::ConsoleCapture rates;
    GR_Display_PrintFrameRates();
    GR_D3D_Shutdown();
    EXPECT_EQ(GR_Device(), nullptr);
    // The order matters: the device goes before the system that created it.
    EXPECT_EQ(OS_GfxRecord_TakeLog(), (std::vector<std::string>{"ReleaseDevice", "ReleaseSystem"}));
    ExpectInOrder(rates.Text(), {"-----\n", "minFPS, maxFPS, avgFPS\n", "0, 0, 0\n", "-----\n"});
}

// Full screen takes the size of the desktop, so the requested 640x480 appears neither in the
// printed resolution nor in the creation call.
TEST_F(Device, OptionsChooseProcessingFullScreenAndSync) {
    qxtest::ConsoleCapture console;
    g_Options.manualSync = true;  // the alternate sync method: two buffers, flip, one blank a frame
    ASSERT_TRUE(GR_D3D_Init(640, 480, GR_OPTION_SOFTWARE_VERTEX_PROCESSING | GR_OPTION_FULLSCREEN | GR_OPTION_VSYNC));
    EXPECT_NE(console.Text().find("SwapEffect=Copy, Software vertex processing\n"), std::string::npos);
    EXPECT_NE(console.Text().find("Selected Resolution: 1024x768\n"), std::string::npos);  // the desktop
    // The console names the same swap effect as in an ordinary start, so the flip shows only here:
    // two buffers, swap5 and an interval of one.
    EXPECT_EQ(Lines(OS_GfxRecord_TakeLog(), "CreateDevice"),
              std::vector<std::string>{"CreateDevice 0 1 0x22 1024x768 count2 ms0 swap5 fullscreen depth75 interval0x1"});
    EXPECT_TRUE(g_GRDevice.alternateSync);
    EXPECT_TRUE(g_GRDevice.vsync);
}

TEST_F(Device, WithoutCompositionThePlainSystemIsMadeAndTheAlternateSyncIsOff) {
    qxtest::ConsoleCapture console;
    OS_GfxRecord_Settings().composited = false;
    // Asked for on purpose: the alternate sync must be turned down because composition is missing,
    // not because nobody wanted it.
    g_Options.manualSync = true;
    ASSERT_TRUE(GR_D3D_Init(640, 480, 0));
    EXPECT_EQ(console.Text().find("DwmEnableMMCSS"), std::string::npos);
    EXPECT_NE(console.Text().find("Create D3D9 interface\n"), std::string::npos);
    EXPECT_FALSE(g_GRDevice.alternateSync);
    EXPECT_EQ(Lines(OS_GfxRecord_TakeLog(), "CreateSystem"), std::vector<std::string>{"CreateSystem"});
}

// A missing system is reported on the error stream and through the result, and the process goes
// on. A device that cannot be created ends the process instead, as the fallback test shows.
TEST_F(Device, ASystemThatCannotBeMadeEndsStartUp) {
    OS_GfxRecord_Settings().systemFails = true;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GR_D3D_Init(640, 480, 0));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to create Direct3D 9ex device"), std::string::npos);
    EXPECT_EQ(GR_Device(), nullptr);
}

// Start-up makes at most three attempts, each asking for less. The first uses the alternate sync
// with two buffers, the second one buffer and the Copy swap, and the third software vertex
// processing, the Discard swap and a 16-bit depth buffer.
TEST_F(Device, CreationFallsBackStepByStepAndFinallyEndsTheProcess) {
    g_Options.manualSync = true;
    OS_GfxRecord_Settings().createDeviceFailures = 2;  // alternate sync and D24S8 refused, D16 taken
    {
        qxtest::ConsoleCapture console;
        ASSERT_TRUE(GR_D3D_Init(640, 480, 0));
        EXPECT_NE(console.Text().find("Creating D3D device - ARGB=32bit, D16, SwapEffect=Discard, Software Vertex "
                                      "Processing\n"),
                  std::string::npos);
    }
    EXPECT_EQ(Lines(OS_GfxRecord_TakeLog(), "CreateDevice"),
              (std::vector<std::string>{
                  "CreateDevice 0 1 0x42 640x480 count2 ms0 swap5 windowed depth75 interval0x1 failed",
                  "CreateDevice 0 1 0x42 640x480 count1 ms0 swap3 windowed depth75 interval0x80000000 failed",
                  "CreateDevice 0 1 0x22 640x480 count1 ms0 swap1 windowed depth80 interval0x80000000"}));
    // The option is still set, but the device was made without the alternate sync, and the setting
    // has to follow the device.
    EXPECT_FALSE(g_GRDevice.alternateSync);

    // Lets go of the device made above, so that the second start begins with none. With three
    // refusals every attempt fails.
    GR_ResetState();
    OS_GfxRecord_Settings().createDeviceFailures = 3;
    // The trap turns the exit into an exception, which lets the test check the code and carry on.
    // Coming back from GR_D3D_Init normally would be the failure.
    qxtest::ExitTrap trap;
    testing::internal::CaptureStderr();
    try {
        GR_D3D_Init(640, 480, 0);
        ADD_FAILURE() << "no exit";
    } catch (const qxtest::ExitCalled& exit) {
        EXPECT_EQ(exit.code, -1);
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to create Direct3D Device. Please check that your "
                                                          "drivers are up-to-date."),
              std::string::npos);
    EXPECT_EQ(GR_Device(), nullptr);
}

// Four adapters go in and three come out. Each variation is a copy of the first adapter with one
// aspect changed, so a difference in the result can be traced to that aspect.
TEST_F(Device, AdaptersAreEnumeratedWithTheirModesGroupsAndDesktops) {
    OS_GfxRecordSettings& settings = OS_GfxRecord_Settings();
    OS_GfxRecordAdapter master = settings.adapters[0];
    master.modes.push_back({1280, 1024, 60, GFX_FMT_A4R4G4B4});  // neither 16 nor 32 bits: not listed
    OS_GfxRecordAdapter software = master;
    software.caps.deviceType = 2;  // not a hardware device: skipped
    OS_GfxRecordAdapter member = master;
    // Zero adapters in its group marks a subordinate head, and the master ordinal names the
    // adapter it belongs to. Its desktop is taller than wide, which is what earns the portrait
    // flag.
    member.caps.numberOfAdaptersInGroup = 0;
    member.caps.masterAdapterOrdinal = 0;
    member.desktop = GfxDesktop{1024, 0, 768, 1024, 32, 75, true};
    OS_GfxRecordAdapter unreadable = master;
    unreadable.desktopReadable = false;
    settings.adapters = {master, software, member, unreadable};
    ASSERT_TRUE(GR_D3D_Init(640, 480, 0));

    ASSERT_EQ(g_Adapters.size(), 3u);
    EXPECT_EQ(g_Adapters[0].modes.size(), 4u);
    EXPECT_EQ(g_Adapters[0].modes[2].bitsPerPixel, 16);
    EXPECT_EQ(g_Adapters[0].modes[3].modeNumber, 3);
    EXPECT_STREQ(g_Adapters[0].description, "Recording adapter");
    const AdapterInfo& second = g_Adapters[1];
    // The ordinal stays the one the system uses, 2, although the skipped adapter moves this entry
    // to index 1. Code that talks to the system must use the ordinal, not the index.
    EXPECT_EQ(second.ordinal, 2);
    EXPECT_EQ(second.flags, ADAPTER_PORTRAIT | ADAPTER_GROUP_MEMBER);
    EXPECT_TRUE(second.interlaced);
    // Master and slave point into g_Adapters itself, so the links hold only while its elements
    // stay where they are.
    EXPECT_EQ(second.master, &g_Adapters[0]);
    EXPECT_EQ(g_Adapters[0].slave, &g_Adapters[1]);
    // An adapter whose desktop cannot be read stays in the list, with 640x480, 8 bits and 60 Hz
    // filled in.
    const AdapterInfo& third = g_Adapters[2];
    EXPECT_EQ(third.desktopWidth, 640);
    EXPECT_EQ(third.desktopHeight, 480);
    EXPECT_EQ(third.desktopBits, 8);
    EXPECT_EQ(third.desktopRefresh, 60);
}

TEST_F(Device, TheModeIsTheSmallestThatHoldsTheRequestElseTheNearestArea) {
    AdapterInfo adapter;
    auto mode = [](int16_t w, int16_t h, uint8_t bits, uint8_t hz, uint16_t number) {
        DisplayMode m;
        m.width = w;
        m.height = h;
        m.bitsPerPixel = bits;
        m.refreshRate = hz;
        m.modeNumber = number;
        return m;
    };
    // The modes share sizes but differ in depth and rate to bring out the ties. For 800x601 the
    // 800x600 mode is one line short, so the first 1024x768 mode, number 2, wins despite its 16
    // bits. Nothing holds 2000x2000; the four largest modes are then equally near in area, and the
    // 32-bit one at 60 Hz, number 4, is taken.
    adapter.modes = {mode(640, 480, 32, 60, 0), mode(800, 600, 32, 60, 1), mode(1024, 768, 16, 60, 2),
                     mode(1024, 768, 32, 75, 3), mode(1024, 768, 32, 60, 4), mode(1024, 768, 32, 85, 5)};
    g_Adapters = {adapter};
    struct Case {
        int32_t width, height;
        uint16_t chosen;
    };
    // The first pass keeps the first mode of the least spare height, whatever its depth.
    for (const Case& c : {Case{640, 480, 0}, Case{700, 500, 1}, Case{800, 601, 2}, Case{1024, 768, 2},
                          Case{2000, 2000, 4}})
        EXPECT_EQ(GR_Display_ChooseMode(c.width, c.height).modeNumber, c.chosen) << c.width << "x" << c.height;
    // With no modes at all the result has width 0, which tells a caller that nothing was found.
    g_Adapters.clear();
    EXPECT_EQ(GR_Display_ChooseMode(640, 480).width, 0);
}

// The name is matched whatever its case and wherever it stands in the description. The vanilla
// option turns off this detection only: the explicit option still switches both workarounds on,
// even for another adapter.
TEST_F(Device, AnIntelAdapterGetsBothWorkaroundsUnlessVanilla) {
    struct Case {
        const char* description;
        bool vanilla, intelOption, expected;
    };
    for (const Case& c : {Case{"Intel(R) HD Graphics", false, false, true}, Case{"mesa INTEL", false, false, true},
                          Case{"Intel(R) HD Graphics", true, false, false}, Case{"llvmpipe", false, false, false},
                          Case{"llvmpipe", true, true, true}}) {
        // Settings and adapter list start afresh for each case, as a flag left on by one case
        // would hide a failure in the next.
        g_GRDevice = GR_DeviceSettings{};
        g_Adapters.assign(1, AdapterInfo{});
        std::snprintf(g_Adapters[0].description, sizeof g_Adapters[0].description, "%s", c.description);
        g_Options.vanillaGraphics = c.vanilla;
        g_Options.intelWorkarounds = c.intelOption;
        qxtest::ConsoleCapture console;
        GR_Display_CheckManualClears();
        EXPECT_EQ(g_GRDevice.manualClears, c.expected) << c.description;
        EXPECT_EQ(g_GRDevice.freshBufferPerBatch, c.expected) << c.description;
        // The message belongs to detection, so it stays away when the option already asked for the
        // workarounds.
        EXPECT_EQ(console.Text().find("Switching to manual clears\n") != std::string::npos,
                  c.expected && !c.intelOption)
            << c.description;
    }
}

// A refused reset is tried again with the Discard swap. Both recorded calls show ms0, so the
// unsupported 16 samples were gone before the first attempt.
TEST_F(Device, ResetFallsBackAndGivesUpOnTheThirdFailure) {
    StartDevice();
    GR_Display_SetAA(16);  // the adapter has no 16 samples: dropped at the reset
    OS_GfxRecord_Settings().resetFailures = 1;
    qxtest::ConsoleCapture console;
    EXPECT_TRUE(GR_Display_Reset());
    EXPECT_NE(console.Text().find("Reset() Failed: 8876086C\n"), std::string::npos);
    EXPECT_NE(console.Text().find("Change SWAP+Multisample type effect, try Reset() again\n"), std::string::npos);
    EXPECT_EQ(Lines(OS_GfxRecord_TakeLog(), "Reset"),
              (std::vector<std::string>{"Reset 640x480 count1 ms0 swap3 windowed depth75 interval0x80000000",
                                        "Reset 640x480 count1 ms0 swap1 windowed depth75 interval0x80000000"}));
    // Four samples are supported and reach the device, together with swap1, the effect Direct3D 9
    // requires for multisampling.
    GR_Display_SetAA(4);
    g_GRDevice.requestedWidth = 800;
    g_GRDevice.requestedHeight = 600;
    EXPECT_TRUE(GR_Display_Reset());
    EXPECT_EQ(Lines(OS_GfxRecord_TakeLog(), "Reset"),
              std::vector<std::string>{"Reset 800x600 count1 ms4 swap1 windowed depth75 interval0x80000000"});
    EXPECT_EQ(g_GRDevice.width, 800);
    EXPECT_EQ(g_GRWindow.baseWidth, 800);
    // The requested size is used up by the reset; -1 means that none is waiting. Without this a
    // later reset would apply the old request again.
    EXPECT_EQ(g_GRDevice.requestedWidth, -1);
    // Two refusals use up both attempts of this reset, and the failure comes back as the result;
    // the process is not ended.
    OS_GfxRecord_Settings().resetFailures = 2;
    EXPECT_FALSE(GR_Display_Reset());
}

// Switching modes only notes the window's size and sets the countdown; the device changes when
// GR_Display_Reset runs. Leaving full screen during a frame does not wait, and takes the
// remembered 640x480 back.
TEST_F(Device, FullScreenRemembersTheWindowAndResetsAtTheNextFrame) {
    StartDevice();
    GR_Window_SetFullscreen(true);
    EXPECT_EQ(GR_DeviceResetCountdown, 1);
    EXPECT_EQ(g_GRDevice.restoreWidth, 640);
    ASSERT_TRUE(GR_Display_Reset());
    EXPECT_EQ(Lines(OS_GfxRecord_TakeLog(), "Reset"),
              std::vector<std::string>{"Reset 1024x768 count1 ms0 swap3 fullscreen depth75 interval0x80000000"});
    GR_D3D_BeginFrame();
    GR_Display_ExitFullscreen();  // inside a frame: ended, reset, begun again
    EXPECT_FALSE(g_GRDevice.fullscreen);
    // Direct3D cannot be reset inside a scene, so the open one is closed first and opened again
    // for the caller, who is still drawing. The unfinished frame must not be presented, hence two
    // scene starts, one end and no Present.
    EXPECT_EQ(g_GRDevice.sceneCount, 1);
    const std::vector<std::string> log = OS_GfxRecord_TakeLog();
    EXPECT_EQ(Lines(log, "Reset"),
              std::vector<std::string>{"Reset 640x480 count1 ms0 swap3 windowed depth75 interval0x80000000"});
    EXPECT_EQ(Lines(log, "Present"), std::vector<std::string>{});
    EXPECT_EQ(Lines(log, "BeginScene").size(), 2u);
    EXPECT_EQ(Lines(log, "EndScene").size(), 1u);
}

// Scene starts and ends are guarded by sceneCount, which makes repeated calls harmless. Presenting
// does not depend on an open scene: the second end of frame adds a Present but no EndScene.
TEST_F(Device, ScenesNestOnceAndEndFramePresentsWhenAsked) {
    StartDevice();
    EXPECT_TRUE(GR_D3D_BeginFrame());
    GR_D3D_BeginScene();  // already inside: nothing
    EXPECT_EQ(g_GRDevice.sceneCount, 1);
    EXPECT_TRUE(GR_D3D_EndFrame(true));
    GR_D3D_EndScene();  // no scene open: nothing
    EXPECT_TRUE(GR_D3D_EndFrame(true));
    EXPECT_EQ(OS_GfxRecord_TakeLog(),
              (std::vector<std::string>{"TestCooperativeLevel", "BeginScene", "EndScene", "Present", "Present"}));
    // With the device gone, both frame calls report false instead of reaching for it.
    GR_D3D_Shutdown();
    EXPECT_FALSE(GR_D3D_BeginFrame());
    EXPECT_FALSE(GR_D3D_EndFrame(true));
}

// Saved render targets do not outlive a scene's start or a reset: drawing goes to the back buffer.
TEST_F(Device, SceneStartAndResetLetGoOfSavedTargets) {
    StartDevice();
    for (int32_t level = 0; level < 2; ++level) ASSERT_TRUE(GR_D3D_PushRenderTargets());
    GR_D3D_BeginScene();
    EXPECT_EQ(GR_D3D_RenderTargetDepth(), 0);
    GR_D3D_EndScene();
    // Pushed anew because the scene start has already released the first two levels. A saved
    // target holds a reference to a surface, and plain Direct3D 9 refuses a reset while such
    // references remain.
    ASSERT_TRUE(GR_D3D_PushRenderTargets());
    EXPECT_TRUE(GR_D3D_ResetDevice());
    EXPECT_EQ(GR_D3D_RenderTargetDepth(), 0);
}

// A lost device is reset at once only under composition. Without it the scene start leaves the
// device alone until it reports that it is ready for a reset.
TEST_F(Device, ADeviceThatNeedsAResetIsResetAtTheSceneStart) {
    struct Case {
        GfxResult level;
        bool composited, reset;
    };
    for (const Case& c : {Case{GFXERR_DEVICENOTRESET, true, true}, Case{GFXERR_DEVICELOST, true, true},
                          Case{GFXERR_DEVICELOST, false, false}, Case{GFX_OK, true, false}}) {
        GR_ResetState();
        OS_GfxRecord_Reset();
        OS_GfxRecord_Settings().composited = c.composited;
        StartDevice();
        // Set after the start, so that only the scene start meets the bad level.
        OS_GfxRecord_Settings().cooperativeLevel = c.level;
        GR_D3D_BeginScene();
        // The space after the name keeps longer call names that begin the same way out of the
        // count.
        EXPECT_EQ(Lines(OS_GfxRecord_TakeLog(), "Reset ").size(), c.reset ? 1u : 0u) << c.level;
    }
}

TEST_F(Device, PacedPresentationFollowsTheRefreshRate) {
    OS_GfxRecordAdapter& adapter = OS_GfxRecord_Settings().adapters[0];
    // Changed before the start because the adapter list is filled from it then. A rate of 0 falls
    // back to 60 Hz: 1000000 / 60 is about 16666.67 microseconds.
    adapter.desktop.refreshRate = 0;
    StartDevice();
    EXPECT_DOUBLE_EQ(GR_D3D_PacingPeriod(), 16666.666);
    // The period is worked out from the list at each call, so the change takes effect without a
    // reset. Interlacing counts the rate twice: 1000000 / 120 is about 8333.33.
    g_Adapters[0].desktopRefresh = 60;
    g_Adapters[0].interlaced = true;
    EXPECT_NEAR(GR_D3D_PacingPeriod(), 8333.33, 0.01);

    // With vertical sync in the alternate method the blank is polled, which this device cannot.
    g_GRDevice.alternateSync = true;
    g_GRDevice.vsync = true;
    GR_Device_SetFrameRateSource([] { return 1000; });
    EXPECT_TRUE(GR_D3D_Present());
    EXPECT_TRUE(GR_D3D_Present());
    // Taken out again so that the fixed rate does not reach later tests.
    GR_Device_SetFrameRateSource(nullptr);
    // One poll for each present: a failed poll is not repeated, which would otherwise hang on a
    // device that never reports a blank. Whatever error the pacing carries over stays within one
    // period.
    EXPECT_EQ(Lines(OS_GfxRecord_TakeLog(), "GetRasterStatus").size(), 2u);
    EXPECT_LE(std::abs(g_GRDevice.pacingError), GR_D3D_PacingPeriod());
}

// No fixture prepares this test, so it picks the backend, clears options and state and creates the
// window itself, in that order, before the device starts. The steps are the recording device's,
// but the adapter's name and limits now come from a real renderer.
TEST(DeviceOpenGL, StartsHeadlessWithTheSameSteps) {
    OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
    Runner_ResetOptions();
    GR_ResetState();
    ASSERT_TRUE(GR_Window_Create(320, 240));
    qxtest::ConsoleCapture console;
    ASSERT_TRUE(GR_D3D_Init(320, 240, GR_OPTION_INTERPOLATE));
    ExpectInOrder(console.Text(), {"Create D3D9Ex interface\n", "Enumerate Adapters\n", "Selected Resolution: 320x240\n",
                                   "Hardware vertex processing\n", "Graphics initialisation end...\n"});
    ASSERT_FALSE(g_Adapters.empty());
    EXPECT_NE(g_Adapters[0].description[0], '\0');  // the renderer's name
    EXPECT_EQ(g_GRDevice.caps.maxTextureWidth, 8192);
    EXPECT_TRUE(GR_D3D_BeginFrame());
    EXPECT_TRUE(GR_D3D_EndFrame(true));
    EXPECT_TRUE(g_GRWindow.shown);
    // Stands in for a fixture's clean-up: it releases the device, so nothing of this one is left
    // for the next test.
    GR_ResetState();
    EXPECT_EQ(GR_Device(), nullptr);
}

}  // namespace
