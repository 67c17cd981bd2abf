// Input in a running game: SDL events reaching the builtins, a click through a view, and a
// recording made by one run played back by another.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/Test_BuiltinCall.h"
#include "common/Test_LoopGame.h"
#include "common/Test_Support.h"
#include "core/Run_State.h"
#include "core/Variable_BuiltIn.h"
#include "input/IO_Main.h"
#include "input/IO_Record.h"
#include "instance/Event_Perform.h"
#include "instance/Variable_Access.h"
#include "render/GR_Device.h"
#include "render/GR_ViewMapping.h"
#include "render/GR_Window.h"
#include "room/Room_Run.h"

namespace {

using looptest::CallBuiltin;
using looptest::GameSpec;
using looptest::InstanceSpec;
using looptest::LoopGame;
using looptest::RoomSpecNamed;

// Builds the smallest game that can watch input: one room with one instance whose step event runs
// each frame. Tests hook that event as "obj_input_3_0". The command line is a parameter because
// recording and playback are switched on there.
GameSpec OneObjectGame(const std::string& commandLine = "runner") {
    GameSpec spec;
    spec.objects = {{"obj_input", {{ev_step, 0}}}};
    RoomSpecNamed room;
    room.name = "room0";
    room.instances = {InstanceSpec(0, 0, "obj_input", 100001)};
    spec.rooms = {room};
    spec.commandLine = commandLine;
    return spec;
}

// Reads a builtin variable by name, as a script would. The result may own a payload, which the
// caller has to free, as Text does.
ScriptValue Variable(const char* name) {
    ScriptValue out = ScriptValue::OfKind(VALUE_UNDEFINED);
    Variable_Get(nullptr, Variable_BuiltIn_Find(name), ARRAY_INDEX_NONE, out);
    return out;
}

// Copies the characters before freeing the payload, since the pointer belongs to the value. A null
// text reads as empty.
std::string Text(const char* name) {
    ScriptValue value = Variable(name);
    std::string text = value.GetText() ? value.GetText() : "";
    value.FreePayload();
    return text;
}

// Takes the number without looking at the kind, so it suits numeric variables only.
double Real(const char* name) { return Variable(name).real; }

// SDL copies the event into its queue and answers 1 on success. A failed ASSERT leaves only this
// helper, not the calling test, which goes on with a failure recorded.
void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

SDL_Event KeyEvent(bool down, SDL_Scancode scancode, SDL_Keycode sym) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    return event;
}

// SDL keeps the text in a fixed array inside the event, so a longer string would be cut at its
// size.
SDL_Event TextEvent(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    return event;
}

// Motion and button data share one union, so the fields written must match the type. A type other
// than motion is filled in as a left button event.
SDL_Event MouseEvent(Uint32 type, int32_t x, int32_t y) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
    }
    return event;
}

// SDL's queue belongs to the process. Flushing it on both sides keeps events from one test out of
// the frames of another.
class InputInGame : public ::testing::Test {
protected:
    void SetUp() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }
    void TearDown() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }
};

TEST_F(InputInGame, AKeyInSdlsQueueReachesTheBuiltinsInOneFrame) {
    LoopGame game(OneObjectGame());
    struct Seen {
        double pressed = -1, key = -1;
        std::string lastChar, typed;
    };
    std::vector<Seen> seen;
    // Runs in the middle of a frame, so it records what script code sees there, not what the state
    // is after the frame.
    game.On("obj_input_3_0", [&seen](CInstance* self, CInstance* other) {
        seen.push_back({CallBuiltin("keyboard_check_pressed", self, other, {65}), Real("keyboard_key"),
                        Text("keyboard_lastchar"), Text("keyboard_string")});
    });
    ASSERT_TRUE(game.Start());
    // A frame without input comes first and gives seen[0] as the baseline.
    game.Frames(1);
    Push(KeyEvent(true, SDL_SCANCODE_A, SDLK_a));
    // SDL reports the key and the character it types as separate events. The key code comes from
    // the first, the typed text from the second.
    Push(TextEvent("a"));
    // Moves the events out of SDL's queue into the input state. It has to come before the frame
    // that should see them.
    Runner_ProcessMessages();
    game.Frames(1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].pressed, 0);
    EXPECT_EQ(seen[1].pressed, 1);
    // SDL's code for this key is 97, the lower case letter; the builtins answer 65.
    EXPECT_EQ(seen[1].key, 65);
    EXPECT_EQ(seen[1].lastChar, "a");
    EXPECT_EQ(seen[1].typed, "a");
}

TEST_F(InputInGame, AClickMapsThroughAViewToTheRoom) {
    LoopGame game(OneObjectGame());
    double x = -1, y = -1, pressed = -1;
    game.On("obj_input_3_0", [&](CInstance* self, CInstance* other) {
        x = Real("mouse_x");
        y = Real("mouse_y");
        pressed = CallBuiltin("mouse_check_button_pressed", self, other, {1});
    });
    ASSERT_TRUE(game.Start());
    game.Frames(1);
    const float width = float(g_GRWindow.clientWidth), height = float(g_GRWindow.clientHeight);
    ASSERT_GT(width, 0);
    // With the device as large as the window's client area, the view is the only thing that scales
    // the click.
    g_GRDevice.width = g_GRWindow.clientWidth;
    g_GRDevice.height = g_GRWindow.clientHeight;
    Room_Current()->views[0].visible = true;
    // A view showing the room from (1000, 500) at twice its size.
    GR_Window_SetViewMapping(0, 0, 0, width, height, 1000, 500, width / 2, height / 2, 0, -1, -1);
    Push(MouseEvent(SDL_MOUSEMOTION, 100, 60));
    Push(MouseEvent(SDL_MOUSEBUTTONDOWN, 100, 60));
    Runner_ProcessMessages();
    game.Frames(1);
    EXPECT_EQ(pressed, 1);
    // Half as much room as window is shown, so two window pixels make one room unit: 1000 + 100 /
    // 2 = 1050, and 500 + 60 / 2 = 530 below.
    EXPECT_EQ(x, 1050);
    EXPECT_EQ(y, 530);
}

// Feeds the same input on the same frames of a run: keys, text, a click, the wheel.
void FeedFrame(int32_t frame) {
    switch (frame) {
        case 1:
            Push(KeyEvent(true, SDL_SCANCODE_H, SDLK_h));
            Push(TextEvent("h"));
            // Lies above the window's top edge, so the recording has to carry a negative
            // coordinate.
            Push(MouseEvent(SDL_MOUSEMOTION, 33, -2));
            break;
        case 2:
            Push(KeyEvent(false, SDL_SCANCODE_H, SDLK_h));
            // A letter of two UTF-8 bytes, so the typed text is not plain ASCII.
            Push(TextEvent("\xC3\xA9"));
            Push(MouseEvent(SDL_MOUSEBUTTONDOWN, 33, -2));
            break;
        case 3: {
            Push(MouseEvent(SDL_MOUSEBUTTONUP, 40, 9));
            SDL_Event wheel{};
            wheel.type = SDL_MOUSEWHEEL;
            wheel.wheel.y = 1;
            Push(wheel);
            // Shift is not released again, so it is still held in the last record and can be
            // looked for after playback has run out.
            Push(KeyEvent(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT));
            break;
        }
        default:
            break;
    }
    // Runs on frames without events too, so each frame follows the same steps.
    Runner_ProcessMessages();
}

// Input is fed on frames 1 to 3. The frames after them record a state that is held but has no new
// edges.
constexpr int32_t kRecordedFrames = 6;

TEST_F(InputInGame, ARecordedRunPlaysBackFrameForFrame) {
    qxtest::TempDir dir;
    const std::string file = dir.File("input.rec");
    std::vector<IO_RecordBytes> recorded, played;
    {
        // The block ends the recording game before its file is read and before the second game
        // starts.
        LoopGame game(OneObjectGame("runner -record " + file));
        game.On("obj_input_3_0", [&recorded](CInstance*, CInstance*) { recorded.push_back(IO_EncodeFrame(IO_Frame())); });
        ASSERT_TRUE(game.Start());
        for (int32_t frame = 0; frame < kRecordedFrames; ++frame) {
            FeedFrame(frame);
            game.Frames(1);
        }
    }
    const std::string bytes = qxtest::ReadFile(file);
    // The file is a plain row of fixed-size records with no header, so record i starts at i *
    // IO_RECORD_FRAME_BYTES.
    ASSERT_EQ(bytes.size(), kRecordedFrames * IO_RECORD_FRAME_BYTES);
    ASSERT_EQ(recorded.size(), size_t(kRecordedFrames));
    for (size_t i = 0; i < recorded.size(); ++i)
        EXPECT_EQ(bytes.compare(i * IO_RECORD_FRAME_BYTES, IO_RECORD_FRAME_BYTES,
                                std::string(recorded[i].begin(), recorded[i].end())),
                  0)
            << "frame " << i;
    {
        // Both switches are given, to show which one decides.
        LoopGame game(OneObjectGame("runner -record " + dir.File("ignored.rec") + " -playback " + file));
        std::vector<std::string> typed;
        game.On("obj_input_3_0", [&](CInstance*, CInstance*) {
            played.push_back(IO_EncodeFrame(IO_Frame()));
            typed.push_back(Text("keyboard_string"));
        });
        ASSERT_TRUE(game.Start());
        // Three frames more than the file holds, to see what the game gets once the records have
        // run out.
        for (int32_t frame = 0; frame < kRecordedFrames + 3; ++frame) {
            Push(KeyEvent(true, SDL_SCANCODE_Z, SDLK_z));  // live input plays no part
            Runner_ProcessMessages();
            game.Frames(1);
        }
        // The text comes from the recorded characters. The Z pressed live on these frames leaves
        // no trace in it.
        EXPECT_EQ(typed.back(), "h\xC3\xA9");
    }
    EXPECT_FALSE(std::ifstream(dir.File("ignored.rec")).good());  // playback wins
    ASSERT_EQ(played.size(), size_t(kRecordedFrames + 3));
    for (size_t i = 0; i < recorded.size(); ++i) EXPECT_EQ(played[i], recorded[i]) << "frame " << i;
    // Past the end the last record's state stays, without its edges.
    IO_FrameState last, frozen;
    IO_DecodeFrame(recorded.back().data(), IO_RECORD_FRAME_BYTES, last);
    IO_DecodeFrame(played.back().data(), IO_RECORD_FRAME_BYTES, frozen);
    // The left shift key is kept under two codes, 16 for shift in general and 160 for the left
    // one.
    EXPECT_TRUE(frozen.held[16] && frozen.held[160]);
    EXPECT_EQ(frozen.held, last.held);
    EXPECT_EQ(frozen.text, last.text);
    // A value-initialised array has no key set, so no press is repeated on the extra frames.
    EXPECT_EQ(frozen.pressed, decltype(frozen.pressed){});
}

}  // namespace
