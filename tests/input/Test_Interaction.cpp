// The interaction family: its names in order; the keyboard, mouse, joystick and io builtins; the
// dialog, stub and highscore builtins.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/Test_BuiltinCall.h"
#include "common/Test_DataImageSupport.h"
#include "core/Code_Builtins.h"
#include "core/Game_Globals.h"
#include "core/Options_Runner.h"
#include "core/Run_State.h"
#include "core/Value_Script.h"
#include "input/Function_Interaction.h"
#include "input/IO_Main.h"
#include "input/IO_Services.h"
#include "os/OS_Dialogs.h"
#include "os/OS_Window.h"
#include "render/GR_Window.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_Image.h"

namespace {

using calltest::Call;
using calltest::Num;

// The family as the registrar must add it: name and argument count, in order.
const char* const kFamily =
    "splash_set_caption 1, splash_set_fullscreen 1, splash_set_border 1, splash_set_size 2, splash_set_adapt 1, "
    "splash_set_top 1, splash_set_color 1, splash_set_main 1, splash_set_scale 1, splash_set_cursor 1, "
    "splash_set_interrupt 1, splash_set_stop_key 1, splash_set_stop_mouse 1, splash_show_video 2, "
    "splash_show_image 2, splash_show_text 2, show_image 3, show_video 3, show_text 4, show_message 1, "
    "show_question 1, show_message_async 1, show_question_async 1, show_error 2, show_info 0, load_info 1, "
    "highscore_show 1, highscore_set_background 1, highscore_set_border 1, highscore_set_font 3, "
    "highscore_set_strings 3, highscore_set_colors 3, highscore_show_ext 7, highscore_clear 0, highscore_add 2, "
    "highscore_add_current 0, highscore_value 1, highscore_name 1, draw_highscore 4, show_message_ext 4, "
    "message_background 1, message_button 1, message_alpha 1, message_text_font 4, message_button_font 4, "
    "message_input_font 4, message_mouse_color 1, message_input_color 1, message_position 2, message_size 2, "
    "message_caption 2, show_menu 2, show_menu_pos 4, get_integer 2, get_integer_async 2, get_string 2, "
    "get_string_async 2, get_login_async 2, get_color 1, get_open_filename 2, get_save_filename 2, "
    "get_open_filename_ext 4, get_save_filename_ext 4, get_directory 1, get_directory_alt 2, "
    "keyboard_get_numlock 0, keyboard_set_numlock 1, keyboard_key_press 1, keyboard_key_release 1, "
    "keyboard_set_map 2, keyboard_get_map 1, keyboard_unset_map 0, keyboard_check 1, keyboard_check_pressed 1, "
    "keyboard_check_released 1, keyboard_check_direct 1, mouse_check_button 1, mouse_check_button_pressed 1, "
    "mouse_check_button_released 1, mouse_wheel_up 0, mouse_wheel_down 0, joystick_exists 1, "
    "joystick_direction 1, joystick_name 1, joystick_axes 1, joystick_buttons 1, joystick_has_pov 1, "
    "joystick_check_button 2, joystick_xpos 1, joystick_ypos 1, joystick_zpos 1, joystick_rpos 1, "
    "joystick_upos 1, joystick_vpos 1, joystick_pov 1, keyboard_clear 1, mouse_clear 1, io_clear 0, io_handle 0, "
    "device_mouse_dbclick_enable 1, keyboard_wait 0, mouse_wait 0, browser_input_capture 1, gpio_set 2, "
    "gpio_clear 1, gpio_get 1, gpio_set_mode 2, F_GPIO_Set_Function 2";

// One entry of the family list. Its position in the list is the id the builtin must get.
struct Expected {
    std::string name;
    int32_t argCount;
};

// Splits the list at the commas, then reads name and count from each piece; the stream skips the
// blanks and line joins. A builtin added to the registrar needs its entry at the same position in
// the list, or the later ids no longer match.
std::vector<Expected> Family() {
    std::vector<Expected> family;
    std::istringstream in(kFamily);
    for (std::string item; std::getline(in, item, ',');) {
        std::istringstream fields(item);
        Expected e;
        fields >> e.name >> e.argCount;
        family.push_back(e);
    }
    return family;
}

// Registers the family into an emptied function table and connects the window's message path, so
// tests can drive input either by calling Input_On... directly or by letting the runner process
// real messages. The table, the window state and the input state are global and are cleared again
// afterwards.
class Interaction : public ::testing::Test {
protected:
    void SetUp() override {
        Runner_ResetOptions();
        GR_Window_ResetState();
        // Ids are positions in the table, so entries left from another test would shift them.
        Code_Function_Free();
        Interaction_RegisterBuiltins();
        // A failure here ends SetUp, and the test body is not run.
        ASSERT_TRUE(OS_Window_InitEvents());
        Runner_SetMessageHandler(GR_Window_Proc);
        Input_InstallWindowHandlers();
        IO_ResetState();
        IO_Update();  // the first frame's latch, which takes the frame state over
    }
    void TearDown() override {
        IO_ResetState();
        GR_Window_ResetState();
        Code_Function_Free();
        RunState_Reset();
    }
    // Runs a builtin by name and answers its number. Tests that need the kind or the text make the
    // Call themselves and keep it alive while they read it.
    static double Real(const char* name, std::vector<ScriptValue> args = {}) {
        Call call(name, std::move(args));
        return call.Real();
    }
};

TEST_F(Interaction, All108NamesResolveInOrderWithTheirCounts) {
    const std::vector<Expected> family = Family();
    ASSERT_EQ(family.size(), 108u);
    ASSERT_EQ(Code_Function_Table().count, 108);
    for (size_t i = 0; i < family.size(); ++i) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        // This and the flag start with values that no entry is expected to have, so an output left
        // unwritten fails the comparison.
        int32_t argCount = -2;
        uint8_t flag = 9;
        Code_Function_GetInfo(int32_t(i), name, routine, argCount, flag);
        EXPECT_EQ(name, family[i].name) << i;
        EXPECT_EQ(argCount, family[i].argCount) << name;
        // The first nineteen, from splash_set_caption to show_text, carry the flag; the entries
        // from show_message on do not.
        EXPECT_EQ(flag, i < 19 ? 1 : 0) << name;
        EXPECT_NE(routine, nullptr) << name;
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find(family[i].name.c_str(), id));
        // Looking a builtin up by name has to lead to the same position as going through the table
        // by index.
        EXPECT_EQ(id, int32_t(i));
    }
    // Registering also gives the dialogs the window's default caption.
    EXPECT_STREQ(Dialog_Caption(), GR_Window_DefaultCaption());
}

TEST_F(Interaction, RegisteringAgainKeepsTheCaptionTheGameGaveTheWindow) {
    GR_Window_SetCaption("Round 3");  // as window_set_caption does
    Dialog_SetCaption("stale");
    Code_Function_Free();
    Interaction_RegisterBuiltins();  // the next pass of the runner's loop
    EXPECT_STREQ(GR_Window_Caption(), "Round 3");
    // Registering again resets the dialogs' caption but leaves the window's caption alone.
    EXPECT_STREQ(Dialog_Caption(), GR_Window_DefaultCaption());
}

TEST_F(Interaction, KeyboardChecksFollowTheFrameState) {
    EXPECT_EQ(Real("keyboard_check", {Num(0)}), 1);  // no key held
    // Code 1 stands for any key and 0 for no key, so with nothing held they answer 0 and 1.
    EXPECT_EQ(Real("keyboard_check", {Num(1)}), 0);
    Input_OnKeyDown(65, false);
    IO_Update();
    EXPECT_EQ(Real("keyboard_check", {Num(65)}), 1);
    EXPECT_EQ(Real("keyboard_check_pressed", {Num(1)}), 1);
    // The two special codes turn over as soon as one key is held.
    EXPECT_EQ(Real("keyboard_check", {Num(0)}), 0);
    // Codes outside the key range answer 0, the same as a key that is up.
    EXPECT_EQ(Real("keyboard_check", {Num(300)}), 0);
    EXPECT_EQ(Real("keyboard_check", {Num(-5)}), 0);
    IO_Update();
    EXPECT_EQ(Real("keyboard_check_pressed", {Num(1)}), 0);  // only the frame it went down
    Input_OnKeyUp(65);
    IO_Update();
    EXPECT_EQ(Real("keyboard_check_released", {Num(65)}), 1);

    Real("keyboard_set_map", {Num(65), Num(66)});
    EXPECT_EQ(Real("keyboard_get_map", {Num(65)}), 66);
    Input_OnKeyDown(65, false);
    IO_Update();
    EXPECT_EQ(Real("keyboard_check", {Num(66)}), 1);
    // The message for A is stored under B alone, so the key that was really pressed reads as up.
    EXPECT_EQ(Real("keyboard_check", {Num(65)}), 0);
    Real("keyboard_unset_map");
    EXPECT_EQ(Real("keyboard_get_map", {Num(65)}), 65);
    // Removing the map does not touch keys already stored. B is still held from the mapped
    // message, which gives this call something to clear.
    Real("keyboard_clear", {Num(66)});
    EXPECT_EQ(Real("keyboard_check", {Num(66)}), 0);
}

TEST_F(Interaction, MouseChecksAndClear) {
    Input_OnMouseDown(2, 0, 0);
    IO_Update();
    // -1 asks for any button and 0 for none, while 4 lies outside the buttons and answers 0.
    EXPECT_EQ(Real("mouse_check_button", {Num(-1)}), 1);
    EXPECT_EQ(Real("mouse_check_button", {Num(0)}), 0);
    EXPECT_EQ(Real("mouse_check_button", {Num(2)}), 1);
    EXPECT_EQ(Real("mouse_check_button", {Num(4)}), 0);
    Input_OnMouseDown(1, 0, 0);
    IO_Update();
    EXPECT_EQ(Real("mouse_check_button_pressed", {Num(1)}), 1);
    // -1 clears every button at once, the press of this frame as well as what is held.
    Real("mouse_clear", {Num(-1)});
    EXPECT_EQ(Real("mouse_check_button_pressed", {Num(1)}), 0);
    EXPECT_EQ(Real("mouse_check_button", {Num(-1)}), 0);
    bool handled = false;
    Input_OnWheelUp(handled);
    IO_Update();
    EXPECT_EQ(Real("mouse_wheel_up"), 1);
    EXPECT_EQ(Real("mouse_wheel_down"), 0);
}

TEST_F(Interaction, KeyPressedByTheGameArrivesWithTheNextMessages) {
    Real("keyboard_key_press", {Num(65)});
    // The direct check sees the key at once. The frame state gets it only after the message has
    // been processed and latched.
    EXPECT_EQ(Real("keyboard_check_direct", {Num(65)}), 1);
    IO_Update();
    EXPECT_EQ(Real("keyboard_check", {Num(65)}), 0);  // not in the calling frame
    // The press was waiting as a message, so the IO_Update before this had nothing to take over.
    Runner_ProcessMessages();
    IO_Update();
    EXPECT_EQ(Real("keyboard_check", {Num(65)}), 1);
    Real("keyboard_key_release", {Num(65)});
    EXPECT_EQ(Real("keyboard_check_direct", {Num(65)}), 0);
    // Processes the waiting messages as Runner_ProcessMessages does, but does not latch them, so
    // IO_Update is still needed.
    Real("io_handle");
    IO_Update();
    EXPECT_EQ(Real("keyboard_check_released", {Num(65)}), 1);
}

TEST_F(Interaction, NumLockTurnsAndIsSeenAsAKey) {
    // Num lock may be on or off when the test starts, so the test turns it the other way and puts
    // it back at the end.
    const bool was = Real("keyboard_get_numlock") == 1;
    Real("keyboard_set_numlock", {Num(was ? 0 : 1)});
    EXPECT_EQ(Real("keyboard_get_numlock"), was ? 0 : 1);
    Runner_ProcessMessages();
    IO_Update();
    // Turning the lock goes through the messages as a tap of key 144, and its release is seen in
    // the frame after.
    EXPECT_EQ(Real("keyboard_check_released", {Num(144)}), 1);
    Real("keyboard_set_numlock", {Num(was ? 1 : 0)});
}

TEST_F(Interaction, WaitsEndOnAKeyAButtonOrAQuit) {
    Run_Running = true;
    // The key has to be on its way before the wait starts, or nothing would end it.
    OS_Window_PressKey(70, true);
    Real("keyboard_wait");
    // Reads the gathered copy, so the key shows without an IO_Update.
    EXPECT_EQ(IO_GatheredLastKey(), 70);
    Runner_PostQuit();
    Real("keyboard_wait");  // returns: the program is asked to quit
    EXPECT_FALSE(Run_Running);
    // The wait above lowered the flag when it met the quit, so it is raised again to see
    // mouse_wait do the same.
    Run_Running = true;
    Runner_PostQuit();
    Real("mouse_wait");
    EXPECT_FALSE(Run_Running);
}

TEST_F(Interaction, MissingJoysticksGiveTheDefaults) {
    // The answer for a missing joystick is not the same everywhere: a direction is 101, a pov is
    // -1, a name is an empty string, and the other queries here give 0.
    for (int32_t id : {1, 2}) {
        EXPECT_EQ(Real("joystick_exists", {Num(id)}), 0);
        EXPECT_EQ(Real("joystick_direction", {Num(id)}), 101);
        EXPECT_EQ(Real("joystick_pov", {Num(id)}), -1);
        EXPECT_EQ(Real("joystick_xpos", {Num(id)}), 0);
        EXPECT_EQ(Real("joystick_axes", {Num(id)}), 0);
        EXPECT_EQ(Real("joystick_check_button", {Num(id), Num(1)}), 0);
        Call name("joystick_name", {Num(id)});
        EXPECT_EQ(name.Text(), "");
    }
}

}  // namespace

namespace {

// Needs a loaded game image and not the input set-up of Interaction, so the test fills and empties
// the function table itself.
class NewerFormat : public qxtest::DataImageTest {};

TEST_F(NewerFormat, HasNoLegacyJoysticksAndKeepsTheOrderOfTheRest) {
    qxwriter::ImageWriter writer;
    qxwriter::HeaderInfo header;
    // The major version in the header is what makes the loaded image count as version 2.
    header.majorVersion = 2;
    qxwriter::AddHeaderChunk(writer, header);
    writer.AddStringChunk();
    const std::vector<uint8_t> bytes = writer.Build();
    ASSERT_TRUE(LoadEmbedded(bytes));
    // The header has to be scanned before the builtins are registered, because the registrar
    // chooses its names by the image's version.
    ASSERT_TRUE(Runner_ScanGameHeader());
    ASSERT_TRUE(Runner_Image().version2);

    Code_Function_Free();
    Interaction_RegisterBuiltins();
    // The fourteen names from joystick_exists to joystick_pov are left out: 108 - 14 = 94.
    EXPECT_EQ(Code_Function_Table().count, 94);
    int32_t id = -1;
    EXPECT_FALSE(Code_Function_Find("joystick_exists", id));
    int32_t wheel = -1, clear = -1;
    ASSERT_TRUE(Code_Function_Find("mouse_wheel_down", wheel));
    ASSERT_TRUE(Code_Function_Find("keyboard_clear", clear));
    // In the full family the joystick names stand between these two. Without them the later ids
    // move down by fourteen, so an id is valid only for the format it was registered under.
    EXPECT_EQ(clear, wheel + 1);
    Code_Function_Free();
}

}  // namespace

// ---- dialogs, stubs and the highscore builtins ----

namespace {

using calltest::ConsoleText;
using calltest::Str;

// One scripted reply to a dialog. The text matters only where the dialog asks for input.
OS_DialogAnswer Answer(bool accepted, std::string text = "") {
    return {accepted ? OS_DialogResult::Accepted : OS_DialogResult::Refused, std::move(text), ""};
}

// Adds the dialog script, the captions, the pending requests and the highscore table to what is
// reset. The base is set up first and torn down last.
class InteractionDialogs : public Interaction {
protected:
    void SetUp() override {
        Interaction::SetUp();
        OS_Dialogs_Reset();
        Dialog_Reset();
        DialogRequest_Reset();
        Score_ResetAll();
    }
    void TearDown() override {
        DialogRequest_Reset();
        Dialog_Reset();
        OS_Dialogs_Reset();
        Score_ResetAll();
        Interaction::TearDown();
    }
    // Puts A into the frame state as held, so a test can tell whether a builtin forgets the input.
    static void HoldA() {
        Input_OnKeyDown(65, false);
        IO_Update();
    }
};

}  // namespace

TEST_F(InteractionDialogs, MessagesTurnHashesIntoLineBreaksUnlessEscaped) {
    // The second text is a\#b once the compiler has read it: the backslash protects the hash and
    // is itself not shown.
    for (const auto& [text, shown] : {std::pair{"a#b", "a\rb"}, std::pair{"a\\#b", "a#b"}}) {
        testing::internal::CaptureStderr();
        // Making the Call runs the builtin, so the capture has to be started before it.
        Call call("show_message", {Str(text)});
        EXPECT_NE(testing::internal::GetCapturedStderr().find(shown), std::string::npos) << text;
    }
}

TEST_F(InteractionDialogs, ModalDialogsAnswerAndClearTheInputState) {
    // Each dialog takes the next answer in turn, so the order here must match the calls below: two
    // questions, a refused number, a refused text and an accepted number.
    OS_Dialogs_SetScript({Answer(true), Answer(false), Answer(false), Answer(false), Answer(true, "12abc")});
    HoldA();
    EXPECT_EQ(Real("show_question", {Str("sure?")}), 1);
    EXPECT_EQ(Real("keyboard_check", {Num(65)}), 0) << "the key held before the dialog is forgotten";
    EXPECT_EQ(Real("show_question", {Str("sure?")}), 0);
    {
        Call cancelled("get_integer", {Str("how many?"), Num(5)});
        // A refused number prompt answers undefined and not its default of 5, while the refused
        // text prompt below answers an empty string.
        EXPECT_EQ(cancelled.Kind(), uint32_t(VALUE_UNDEFINED));
    }
    {
        Call cancelled("get_string", {Str("name?"), Str("x")});
        EXPECT_EQ(cancelled.Kind(), uint32_t(VALUE_STRING));
        EXPECT_EQ(cancelled.Text(), "");
    }
    // Only the leading digits count: "12abc" gives 12.
    EXPECT_EQ(Real("get_integer", {Str("how many?"), Num(5)}), 12);
}

TEST_F(InteractionDialogs, AsynchronousPromptsReturnAnIdAndKeepTheInputState) {
    OS_Dialogs_SetScript({Answer(true, "x")});
    HoldA();
    const double id = Real("get_string_async", {Str("name?"), Num(0.5)});
    EXPECT_GE(id, 0);
    // The call returns without waiting for an answer, so the keys are kept, unlike with the modal
    // dialogs.
    EXPECT_EQ(Real("keyboard_check", {Num(65)}), 1);
    // Requests are numbered one after another, whatever kind of prompt they belong to.
    EXPECT_EQ(Real("get_login_async", {Str("me"), Str("pw")}), id + 1);
    EXPECT_EQ(DialogRequest_Count(), 2);
}

TEST_F(InteractionDialogs, StubsWriteTheirExactLinesAndAnswer) {
    const struct {
        const char* name;
        int32_t args;
        const char* line;
        uint32_t kind;
        double real;
    } cases[] = {
        {"show_message_ext", 4, "show_message_ext(str,but1,but2,but3) not impleneted", VALUE_REAL, 1},
        {"message_background", 1, "message_background(back) not impleneted", VALUE_UNDEFINED, 0},
        {"message_size", 2, "message_size(w,h)not impleneted", VALUE_UNDEFINED, 0},
        {"message_text_font", 4, "message_text_font(name,size,color,style) not impleneted", VALUE_UNDEFINED, 0},
        {"show_menu", 2, "show_menu(str,default) not implemented.", VALUE_REAL, 0},
        {"show_menu_pos", 4, "show_menu_pos(X,Y,str,default) not implemented.", VALUE_REAL, 0},
        {"get_color", 1, "get_color(def) is not implemented", VALUE_REAL, 0},
        {"get_directory", 1, "get_directory(dname) not implemented.", VALUE_STRING, 0},
        {"get_directory_alt", 2, "get_directory_alt(capt,root) not implemented.", VALUE_STRING, 0},
        {"show_info", 0, "show_info(str) not supported", VALUE_UNDEFINED, 0},
        {"load_info", 1, "load_info(str) not supported", VALUE_REAL, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleText console;
        // The stubs do not use their arguments, so zeros serve, but the count has to match the
        // registered one.
        Call call(c.name, std::vector<ScriptValue>(size_t(c.args), Num(0)));
        // The line is compared whole, with its spelling, its spacing and one line end.
        EXPECT_EQ(console.Text(), std::string(c.line) + "\n");
        EXPECT_EQ(call.Kind(), c.kind);
        // Only a real has a number to compare. For the text and undefined results the kind is the
        // whole answer.
        if (c.kind == VALUE_REAL) {
            EXPECT_EQ(call.Real(), c.real);
        }
    }
}

TEST_F(InteractionDialogs, HighscoreBuiltinsReadAndFillTheTable) {
    g_RunnerGlobals.score = 1e12;  // beyond int32: kept at the largest value, never wrapped
    Real("highscore_add", {Str("ann"), Num(30)});
    // Held so the next check can show that adding the current score clears the input, as a modal
    // dialog does.
    HoldA();
    Real("highscore_add_current");
    EXPECT_EQ(Real("keyboard_check", {Num(65)}), 0);
    // The capped score of 2147483647 beats the 30 added before it and takes the first place.
    EXPECT_EQ(Real("highscore_value", {Num(1)}), INT32_MAX);
    {
        Call name("highscore_name", {Num(1)});
        EXPECT_EQ(name.Text(), "DEFAULT");
        Call outside("highscore_name", {Num(11)});
        EXPECT_EQ(outside.Kind(), uint32_t(VALUE_STRING));
        // A place outside the table still answers a string by kind, but one with a null pointer,
        // so code reading it has to allow for null.
        EXPECT_EQ(outside.Result().GetText(), nullptr);
    }
    EXPECT_EQ(Real("highscore_value", {Num(0)}), 0);
    // The second string becomes the name of empty places, which highscore_clear then writes into
    // the table.
    Real("highscore_set_strings", {Str("T"), Str("-"), Str("esc")});
    Real("highscore_clear");
    Call cleared("highscore_name", {Num(2)});
    EXPECT_EQ(cleared.Text(), "-");
    // The score is global, so it is put back to 0 for the tests that follow.
    g_RunnerGlobals.score = 0;
}
