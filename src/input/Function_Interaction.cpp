// The interaction builtins: arguments read and checked here, the work done by the input modules.
#include "input/Function_Interaction.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Console.h"
#include "core/Debug_Console.h"
#include "core/Error_Runtime.h"
#include "core/Game_Globals.h"
#include "core/Run_State.h"
#include "core/Text_Support.h"
#include "core/Value_Ops.h"
#include "image/Image_Data.h"
#include "input/IO_Checks.h"
#include "input/IO_DialogRequest.h"
#include "input/IO_FileDialog.h"
#include "input/IO_Highscore.h"
#include "input/IO_Joystick.h"
#include "input/IO_Main.h"
#include "input/IO_Services.h"
#include "render/GR_Window.h"

namespace {

// Gives every builtin below the one signature the registration tables need: a result slot, two
// instances, a count and the argument array. The instances and the count stay unnamed because no
// builtin here reads them; result and args go unused in some, hence the attributes. A template
// line goes directly above the macro, and the #undef after the last builtin ends its reach before
// the tables.
#define INTERACTION_ROUTINE(name) \
    void name([[maybe_unused]] ScriptValue& result, CInstance*, CInstance*, int32_t, [[maybe_unused]] ScriptValue* args)

// ---- keyboard ----

template <IO_Edge Edge>
INTERACTION_ROUTINE(F_KeyboardCheck) { Result_SetBool(result, IO_CheckKey(Edge, Arg_GetInt32(args, 0))); }
// Asks for the key at this moment instead of the frame state, and without the key map.
INTERACTION_ROUTINE(F_KeyboardCheckDirect) { Result_SetBool(result, IO_KeyDownDirect(Arg_GetInt32(args, 0))); }
INTERACTION_ROUTINE(F_KeyboardGetNumlock) { Result_SetBool(result, IO_GetNumLock()); }
INTERACTION_ROUTINE(F_KeyboardSetNumlock) { IO_SetNumLock(Arg_GetBool(args, 0)); }
// Down is true for keyboard_key_press and false for keyboard_key_release. The event goes into the
// window's queue, so the frame-state checks see it only once messages have been processed.
template <bool Down>
INTERACTION_ROUTINE(F_KeyboardKeyPress) { IO_PressKey(Arg_GetInt32(args, 0), Down); }
INTERACTION_ROUTINE(F_KeyboardSetMap) { IO_SetKeyMap(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)); }
INTERACTION_ROUTINE(F_KeyboardGetMap) { Result_SetReal(result, IO_GetKeyMap(Arg_GetInt32(args, 0))); }
INTERACTION_ROUTINE(F_KeyboardUnsetMap) { IO_ResetKeyMap(); }
INTERACTION_ROUTINE(F_KeyboardClear) {
    const int32_t key = Arg_GetInt32(args, 0);
    // Pending messages are handled before the key is cleared. The other way round, a press still
    // waiting in the queue could set the key again just after it was cleared.
    Runner_ProcessMessages();
    IO_ClearKey(key);
}
// Blocks the script until a key goes down or the program is asked to quit; messages are handled
// meanwhile, so the window keeps responding.
INTERACTION_ROUTINE(F_KeyboardWait) { IO_KeyboardWait(); }

// ---- mouse ----

template <IO_Edge Edge>
INTERACTION_ROUTINE(F_MouseCheckButton) { Result_SetBool(result, IO_CheckMouseButton(Edge, Arg_GetInt32(args, 0), 0)); }
// The mouse builtins of this family work on device 0, the last argument of these calls.
INTERACTION_ROUTINE(F_MouseWheelUp) { Result_SetBool(result, IO_WheelUp(0)); }
INTERACTION_ROUTINE(F_MouseWheelDown) { Result_SetBool(result, IO_WheelDown(0)); }
// -1 clears each button from 1 to IO_BUTTONS; another value clears just that number. Button 0 has
// no special meaning here, although mouse_check_button reads it as "no button".
INTERACTION_ROUTINE(F_MouseClear) {
    const int32_t button = Arg_GetInt32(args, 0);
    Runner_ProcessMessages();
    if (button != -1) {
        IO_ClearMouseButton(button, 0);
        return;
    }
    // Buttons are numbered from 1, so the loop starts there and includes IO_BUTTONS, like the scan
    // in IO_CheckMouseButton.
    for (int32_t b = 1; b <= IO_BUTTONS; ++b) IO_ClearMouseButton(b, 0);
}
INTERACTION_ROUTINE(F_MouseWait) { IO_MouseWait(); }

// ---- io and the builtins that do nothing here ----

INTERACTION_ROUTINE(F_IoClear) {
    // Events still queued are taken in first, so that the clear covers them too.
    Runner_ProcessMessages();
    IO_Clear();
}
// Handles the pending messages but, unlike io_clear, leaves the gathered input in place.
INTERACTION_ROUTINE(F_IoHandle) { Runner_ProcessMessages(); }
// Reads no argument and leaves result as it came, so the names bound to it can be called without
// any action.
INTERACTION_ROUTINE(F_NoEffect) {}

// ---- joysticks ----

INTERACTION_ROUTINE(F_JoystickExists) { Result_SetBool(result, Joystick_Exists(Arg_GetInt32(args, 0))); }
INTERACTION_ROUTINE(F_JoystickDirection) { Result_SetReal(result, Joystick_Direction(Arg_GetInt32(args, 0))); }
INTERACTION_ROUTINE(F_JoystickName) { Result_SetText(result, Joystick_Name(Arg_GetInt32(args, 0))); }
INTERACTION_ROUTINE(F_JoystickAxes) { Result_SetReal(result, Joystick_Axes(Arg_GetInt32(args, 0))); }
INTERACTION_ROUTINE(F_JoystickButtons) { Result_SetReal(result, Joystick_Buttons(Arg_GetInt32(args, 0))); }
INTERACTION_ROUTINE(F_JoystickHasPov) { Result_SetBool(result, Joystick_HasPov(Arg_GetInt32(args, 0))); }
INTERACTION_ROUTINE(F_JoystickCheckButton) {
    Result_SetBool(result, Joystick_CheckButton(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)));
}
// One body for the six axis builtins: the table picks the axis as a template argument, and the
// script passes just the joystick.
template <JoystickAxis Axis>
INTERACTION_ROUTINE(F_JoystickPos) { Result_SetReal(result, Joystick_Axis(Arg_GetInt32(args, 0), Axis)); }
INTERACTION_ROUTINE(F_JoystickPov) { Result_SetReal(result, Joystick_Pov(Arg_GetInt32(args, 0))); }

// ---- file dialogs ----

// The chosen path, now reachable by the file layer; an empty text when none was chosen.
template <bool Save, bool Ext>
INTERACTION_ROUTINE(F_GetFileName) {
    const char* filter = Arg_GetString(args, 0);
    const char* name = Arg_GetString(args, 1);
    // Folder and title exist only in the _ext builtins, which are registered with four arguments.
    // The others have two, so indexes 2 and 3 must not be read for them; they pass null instead.
    const char* folder = Ext ? Arg_GetString(args, 2) : nullptr;
    const char* title = Ext ? Arg_GetString(args, 3) : nullptr;
    // Both functions must keep the same signature, as the conditional needs one common pointer
    // type. Save is fixed by the table: false asks for a file to read, true for one to write.
    const auto pick = Save ? Dialog_PickFileToSave : Dialog_PickFileToRead;
    Result_SetText(result, pick(filter, name, folder, title).value_or(""));
    // Drops the input state once the dialog has closed, so keys and clicks from around it do not
    // act on the game.
    IO_Clear();
}

// ---- dialogs ----

// A value's text form, "#" read as a line break and "\#" as "#".
std::string MessageText(const ScriptValue& value) {
    std::string text;
    ScriptValue_AppendText(text, value);
    // Works in place on the string's own buffer, so the replacement must never make the text
    // longer.
    Text_HashToNewline(text.data());
    // Each "\#" that becomes "#" shortens the text inside the buffer while the string keeps its
    // old size. "a\#b" has 4 characters and ends as "a#b" with 3, so the size is set again from
    // the terminating zero.
    text.resize(std::strlen(text.c_str()));
    return text;
}

// A modal dialog keeps a connected debugger's link served while it waits.
template <typename Show>
auto Modal(Show show) {
    // Asked once and remembered, so that Debug_BeginModal and Debug_EndModal stay paired even if
    // the debugger connects or drops while the dialog is up.
    const bool debugger = Debug_IsConnected();
    if (debugger) Debug_BeginModal();
    // The callable must return a value, even where the caller ignores it, because the answer is
    // held here until the debugger's modal state has ended.
    const auto answer = show();
    if (debugger) Debug_EndModal();
    return answer;
}

INTERACTION_ROUTINE(F_ShowMessage) {
    // The text lives in a local string until the dialog has closed, since the dialog gets just a
    // pointer into it.
    const std::string text = MessageText(args[0]);
    Modal([&] { return GR_ShowMessage(text.c_str()); });
    IO_Clear();
}
INTERACTION_ROUTINE(F_ShowQuestion) {
    const std::string text = MessageText(args[0]);
    // Only Yes gives true. Cancel and a dialog that could not be shown both give false, so the
    // script cannot tell them apart.
    Result_SetBool(result, Modal([&] { return Dialog_ShowQuestion(Dialog_Caption(), text.c_str()); }));
    IO_Clear();
}
// Open is the submit function chosen by the table, for messages or for questions. The script gets
// the request's id at once, and the answer comes in a later frame under that id. The local text
// may go when this returns, because the request keeps its own copy.
template <int32_t (*Open)(const char*, const char*)>
INTERACTION_ROUTINE(F_ShowAsync) {
    const std::string text = MessageText(args[0]);
    Result_SetReal(result, Open(Dialog_Caption(), text.c_str()));
    IO_Clear();
}
// The prompt is shown as given; the default is a message text, so 5 shows as 5 and 0.5 as 0.50.
template <bool Integer>
INTERACTION_ROUTINE(F_GetInput) {
    const char* message = Arg_GetString(args, 0);
    const std::string defaultText = MessageText(args[1]);
    std::string answer;
    // Cancel returns false and leaves the answer empty. A dialog that could not be shown returns
    // true with the default text, so it counts as an answer.
    const bool ok = Modal([&] { return Dialog_InputQuery(Dialog_Caption(), message, defaultText.c_str(), answer); });
    IO_Clear();
    // atof reads the leading number and ignores the rest: "12abc" gives 12, "2.7" gives 2.7 and
    // "abc" gives 0. After Cancel nothing is written, and result stays as the caller passed it.
    if (Integer && ok) Result_SetReal(result, std::atof(answer.c_str()));
    // Unlike the number form, the text form writes a result in both cases: the typed text or,
    // after Cancel, an empty one.
    if (!Integer) Result_SetText(result, ok ? answer : std::string());
}
INTERACTION_ROUTINE(F_GetInputAsync) {
    const char* message = Arg_GetString(args, 0);
    const std::string defaultText = MessageText(args[1]);
    // Serves both get_integer_async and get_string_async. The later answer carries the text and
    // also the number read from it, so one kind of request is enough for the two.
    Result_SetReal(result, Dialog_GetStringAsync(Dialog_Caption(), message, defaultText.c_str()));
}
INTERACTION_ROUTINE(F_GetLoginAsync) {
    const char* userName = Arg_GetString(args, 0);
    // Both texts are copied into the request before this returns. The password is kept there but
    // not shown in the dialog, which gets only the user name as a default.
    Result_SetReal(result, Dialog_GetLoginAsync(userName, Arg_GetString(args, 1)));
}
INTERACTION_ROUTINE(F_ShowError) {
    const char* text = Arg_GetString(args, 0);
    // A null text is reported as an empty one; the second argument is passed on to the error
    // report as it is.
    Error_ReportRuntime(Text_OrEmpty(text), Arg_GetBool(args, 1));
}

// ---- builtins that only say they are not available ----

template <size_t N>
struct StubLine {
    // N counts the terminating zero, which the constructor copies as well, so the text can be
    // printed with %s. The array has to stay public: a class type can be a template argument only
    // if its members are.
    char text[N];
    // Must stay implicit and constexpr: the table writes a plain string literal as the template
    // argument, and the compiler deduces N from it and builds the StubLine itself.
    constexpr StubLine(const char (&line)[N]) { std::copy_n(line, N, text); }
};
// What a stub puts into result: nothing, the number 1, the number 0 or an empty text.
enum class StubAnswer { None, One, Zero, Empty };
// Each pair of line and answer makes a function of its own, so a further stub needs only a table
// row.
template <StubLine Line, StubAnswer Answer = StubAnswer::None>
INTERACTION_ROUTINE(F_Stub) {
    // The line goes in as an argument of %s rather than as the format, so a percent sign in it
    // would be printed as it is.
    dbg_printf("%s\n", Line.text);
    // A stub with no answer stops here and changes neither result nor the input state. The ones
    // that answer in place of a dialog go on to clear the input, as the modal dialogs do.
    if (Answer == StubAnswer::None) return;
    if (Answer == StubAnswer::Empty) Result_SetText(result, "");
    // None has returned by now and Empty fails this test, so the choice is just between One and
    // Zero.
    if (Answer != StubAnswer::Empty) Result_SetReal(result, Answer == StubAnswer::One ? 1 : 0);
    IO_Clear();
}
INTERACTION_ROUTINE(F_ShowInfo) {
    dbg_printf("show_info(str) not supported\n");
    IO_Clear();
}
INTERACTION_ROUTINE(F_LoadInfo) {
    dbg_printf("load_info(str) not supported\n");
    // Gives the script a number to work with although nothing was loaded; the input state is left
    // alone, unlike in show_info.
    Result_SetReal(result, 0);
}

// ---- splash and show ----

INTERACTION_ROUTINE(F_SplashSetCaption) {
    const char* caption = Arg_GetString(args, 0);
    // A null text removes the caption instead of storing an empty one, so "no caption set" and
    // "caption set to nothing" stay different states.
    Splash_Settings().caption = caption ? std::optional<std::string>(caption) : std::nullopt;
}
// One body for the nine on/off settings: the table names the field as a pointer to member. A new
// flag needs a field in SplashSettings and a table row, but no new function.
template <bool SplashSettings::*Field>
INTERACTION_ROUTINE(F_SplashSetBool) { Splash_Settings().*Field = Arg_GetBool(args, 0); }
INTERACTION_ROUTINE(F_SplashSetSize) {
    // Width and height are stored as given, with no range check here.
    Splash_Settings().width = Arg_GetInt32(args, 0);
    Splash_Settings().height = Arg_GetInt32(args, 1);
}
INTERACTION_ROUTINE(F_SplashSetColour) { Splash_Settings().colour = Arg_GetInt32(args, 0); }
INTERACTION_ROUTINE(F_SplashSetScale) { Splash_Settings().scale = Arg_GetReal(args, 0); }

// The display routine of each kind and the runtime error its failure raises.
enum class ShowKind { Video, Image, Text };
// Kind is fixed for each instance, so just one of the three display routines runs and at most one
// error is raised.
template <ShowKind Kind>
void ShowFile() {
    if (Kind == ShowKind::Video && !Show_ReportSuccess())
        Error_ReportRuntime("Video file not found (or name too long).", false);
    if (Kind == ShowKind::Image && !Show_ReportSuccessImage()) Error_ReportRuntime("Image file not found.", false);
    if (Kind == ShowKind::Text && !Show_ReportSuccessText()) Error_ReportRuntime("Text file not found.", false);
    IO_Clear();
}
// splash_show_video (file, loop), splash_show_image and splash_show_text (file, delay).
template <ShowKind Kind>
INTERACTION_ROUTINE(F_SplashShow) {
    // The arguments are read for the checks that the reads make; their values are not used. The
    // second is a flag for a video and a number for an image or a text, so the kind of read
    // follows Kind.
    Arg_GetString(args, 0);
    if (Kind == ShowKind::Video) Arg_GetBool(args, 1);
    if (Kind != ShowKind::Video) Arg_GetInt32(args, 1);
    ShowFile<Kind>();
}
// show_video (file, full, loop), show_image (file, full, delay), show_text (file, full, colour, delay).
template <ShowKind Kind>
INTERACTION_ROUTINE(F_Show) {
    Arg_GetString(args, 0);
    const bool full = Arg_GetBool(args, 1);
    // The flag drives two opposite settings: true turns fullscreen on and main off, false does the
    // reverse. Both must be set before ShowFile runs the display routine.
    Splash_SetFullscreen(full);
    Splash_SetMain(!full);
    if (Kind == ShowKind::Text) Splash_Settings().colour = Arg_GetInt32(args, 2);
    if (Kind == ShowKind::Video) Arg_GetBool(args, 2);
    // Only show_text has a colour, at index 2, which moves its last number to index 3; show_image
    // has that number at index 2. Reading index 3 for the other kinds would go past their three
    // arguments.
    if (Kind != ShowKind::Video) Arg_GetInt32(args, Kind == ShowKind::Text ? 3 : 2);
    ShowFile<Kind>();
}

// ---- the highscore table ----

INTERACTION_ROUTINE(F_HighscoreShow) {
    Score_Show(Arg_GetInt32(args, 0));
    IO_Clear();
}
INTERACTION_ROUTINE(F_HighscoreShowExt) {
    // The settings are written before Score_Show, so that this showing already uses them. They
    // stay in the shared settings, so a later highscore_show finds them too. colour1 is not among
    // the arguments and keeps its value.
    HighscoreSettings& settings = Score_Settings();
    settings.background = Arg_GetInt32(args, 1);
    settings.border = Arg_GetBool(args, 2);
    settings.colour2 = Arg_GetInt32(args, 3);
    settings.colour3 = Arg_GetInt32(args, 4);
    // A null font name becomes an empty one here, whereas highscore_set_font ignores it.
    settings.fontName = Text_OrEmpty(Arg_GetString(args, 5));
    settings.fontSize = Arg_GetInt32(args, 6);
    Score_Show(Arg_GetInt32(args, 0));
    IO_Clear();
}
INTERACTION_ROUTINE(F_HighscoreSetBackground) { Score_Settings().background = Arg_GetInt32(args, 0); }
INTERACTION_ROUTINE(F_HighscoreSetBorder) { Score_Settings().border = Arg_GetBool(args, 0); }
INTERACTION_ROUTINE(F_HighscoreSetColors) {
    HighscoreSettings& settings = Score_Settings();
    // Sets all three colours, including colour1, which highscore_show_ext cannot change.
    settings.colour1 = Arg_GetInt32(args, 0);
    settings.colour2 = Arg_GetInt32(args, 1);
    settings.colour3 = Arg_GetInt32(args, 2);
}
INTERACTION_ROUTINE(F_HighscoreSetFont) {
    const char* name = Arg_GetString(args, 0);
    const int32_t size = Arg_GetInt32(args, 1);
    // Without a name the call changes nothing: name and size are set together or not at all.
    if (!name) return;
    Score_Settings().fontName = name;
    Score_Settings().fontSize = size;
}
INTERACTION_ROUTINE(F_HighscoreSetStrings) {
    HighscoreSettings& settings = Score_Settings();
    settings.caption = Text_OrEmpty(Arg_GetString(args, 0));
    settings.emptyName = Text_OrEmpty(Arg_GetString(args, 1));
    settings.closeHint = Text_OrEmpty(Arg_GetString(args, 2));
}
INTERACTION_ROUTINE(F_HighscoreClear) { Score_Clear(); }
INTERACTION_ROUTINE(F_HighscoreAdd) {
    const char* name = Arg_GetString(args, 0);
    Score_Insert(name, Arg_GetInt32(args, 1));
}
INTERACTION_ROUTINE(F_HighscoreAddCurrent) {
    // The score variable holds an integer, but one beyond int32 must not wrap.
    const double score = std::clamp(g_RunnerGlobals.score, double(INT32_MIN), double(INT32_MAX));
    // Casting a double outside the int32 range is undefined in C++, so the clamped value is cast.
    // A score of 3000000000 is entered as 2147483647, and one of -3000000000 as -2147483648.
    Score_Insert("DEFAULT", int32_t(score));
    IO_Clear();
}
INTERACTION_ROUTINE(F_HighscoreValue) { Result_SetReal(result, Score_GetValue(Arg_GetInt32(args, 0))); }
INTERACTION_ROUTINE(F_HighscoreName) { result.SetString(Score_GetName(Arg_GetInt32(args, 0))); }
INTERACTION_ROUTINE(F_DrawHighscore) {
    // The four numbers are read as integers and then turned into floats, so Score_Draw gets whole
    // values.
    Score_Draw(float(Arg_GetInt32(args, 0)), float(Arg_GetInt32(args, 1)), float(Arg_GetInt32(args, 2)),
               float(Arg_GetInt32(args, 3)));
}

#undef INTERACTION_ROUTINE

constexpr auto Held = IO_Edge::Held, Pressed = IO_Edge::Pressed, Released = IO_Edge::Released;

// Each row gives the script's name, the function and the number of arguments. That number must
// cover the highest index the function reads, because the functions do not look at the count. The
// tables are split in three so that the joysticks can be left out of the middle without changing
// the order of the rest. This one holds 81 names.
const BuiltinRegistration kBeforeJoysticks[] = {
    {"splash_set_caption", F_SplashSetCaption, 1, 1},
    {"splash_set_fullscreen", F_SplashSetBool<&SplashSettings::fullscreen>, 1, 1},
    {"splash_set_border", F_SplashSetBool<&SplashSettings::border>, 1, 1}, {"splash_set_size", F_SplashSetSize, 2, 1},
    {"splash_set_adapt", F_SplashSetBool<&SplashSettings::adapt>, 1, 1},
    {"splash_set_top", F_SplashSetBool<&SplashSettings::top>, 1, 1}, {"splash_set_color", F_SplashSetColour, 1, 1},
    {"splash_set_main", F_SplashSetBool<&SplashSettings::main>, 1, 1}, {"splash_set_scale", F_SplashSetScale, 1, 1},
    {"splash_set_cursor", F_SplashSetBool<&SplashSettings::cursor>, 1, 1},
    {"splash_set_interrupt", F_SplashSetBool<&SplashSettings::interrupt>, 1, 1},
    {"splash_set_stop_key", F_SplashSetBool<&SplashSettings::stopKey>, 1, 1},
    {"splash_set_stop_mouse", F_SplashSetBool<&SplashSettings::stopMouse>, 1, 1},
    {"splash_show_video", F_SplashShow<ShowKind::Video>, 2, 1},
    {"splash_show_image", F_SplashShow<ShowKind::Image>, 2, 1},
    {"splash_show_text", F_SplashShow<ShowKind::Text>, 2, 1}, {"show_image", F_Show<ShowKind::Image>, 3, 1},
    {"show_video", F_Show<ShowKind::Video>, 3, 1}, {"show_text", F_Show<ShowKind::Text>, 4, 1},
    {"show_message", F_ShowMessage, 1}, {"show_question", F_ShowQuestion, 1},
    {"show_message_async", F_ShowAsync<Dialog_ShowMessageAsync>, 1},
    {"show_question_async", F_ShowAsync<Dialog_ShowQuestionAsync>, 1}, {"show_error", F_ShowError, 2},
    {"show_info", F_ShowInfo, 0}, {"load_info", F_LoadInfo, 1},
    {"highscore_show", F_HighscoreShow, 1}, {"highscore_set_background", F_HighscoreSetBackground, 1},
    {"highscore_set_border", F_HighscoreSetBorder, 1}, {"highscore_set_font", F_HighscoreSetFont, 3},
    {"highscore_set_strings", F_HighscoreSetStrings, 3}, {"highscore_set_colors", F_HighscoreSetColors, 3},
    {"highscore_show_ext", F_HighscoreShowExt, 7}, {"highscore_clear", F_HighscoreClear, 0},
    {"highscore_add", F_HighscoreAdd, 2}, {"highscore_add_current", F_HighscoreAddCurrent, 0},
    {"highscore_value", F_HighscoreValue, 1}, {"highscore_name", F_HighscoreName, 1},
    {"draw_highscore", F_DrawHighscore, 4},
    {"show_message_ext", F_Stub<"show_message_ext(str,but1,but2,but3) not impleneted", StubAnswer::One>, 4},
    {"message_background", F_Stub<"message_background(back) not impleneted">, 1},
    {"message_button", F_Stub<"message_button(spr) not impleneted">, 1},
    {"message_alpha", F_Stub<"message_alpha(alpha) not impleneted">, 1},
    {"message_text_font", F_Stub<"message_text_font(name,size,color,style) not impleneted">, 4},
    {"message_button_font", F_Stub<"message_button_font(name,size,color,style) not impleneted">, 4},
    {"message_input_font", F_Stub<"message_input_font(name,size,color,style) not impleneted">, 4},
    {"message_mouse_color", F_Stub<"message_mouse_color(col) not impleneted">, 1},
    {"message_input_color", F_Stub<"message_input_color(col) not impleneted">, 1},
    {"message_position", F_Stub<"message_position(x,y) not impleneted">, 2},
    {"message_size", F_Stub<"message_size(w,h)not impleneted">, 2},
    {"message_caption", F_Stub<"message_caption(show,str) not impleneted">, 2},
    {"show_menu", F_Stub<"show_menu(str,default) not implemented.", StubAnswer::Zero>, 2},
    {"show_menu_pos", F_Stub<"show_menu_pos(X,Y,str,default) not implemented.", StubAnswer::Zero>, 4},
    {"get_integer", F_GetInput<true>, 2}, {"get_integer_async", F_GetInputAsync, 2},
    {"get_string", F_GetInput<false>, 2}, {"get_string_async", F_GetInputAsync, 2},
    {"get_login_async", F_GetLoginAsync, 2},
    {"get_color", F_Stub<"get_color(def) is not implemented", StubAnswer::Zero>, 1},
    {"get_open_filename", F_GetFileName<false, false>, 2}, {"get_save_filename", F_GetFileName<true, false>, 2},
    {"get_open_filename_ext", F_GetFileName<false, true>, 4}, {"get_save_filename_ext", F_GetFileName<true, true>, 4},
    {"get_directory", F_Stub<"get_directory(dname) not implemented.", StubAnswer::Empty>, 1},
    {"get_directory_alt", F_Stub<"get_directory_alt(capt,root) not implemented.", StubAnswer::Empty>, 2},
    {"keyboard_get_numlock", F_KeyboardGetNumlock, 0}, {"keyboard_set_numlock", F_KeyboardSetNumlock, 1},
    {"keyboard_key_press", F_KeyboardKeyPress<true>, 1}, {"keyboard_key_release", F_KeyboardKeyPress<false>, 1},
    {"keyboard_set_map", F_KeyboardSetMap, 2}, {"keyboard_get_map", F_KeyboardGetMap, 1},
    {"keyboard_unset_map", F_KeyboardUnsetMap, 0}, {"keyboard_check", F_KeyboardCheck<Held>, 1},
    {"keyboard_check_pressed", F_KeyboardCheck<Pressed>, 1},
    {"keyboard_check_released", F_KeyboardCheck<Released>, 1},
    {"keyboard_check_direct", F_KeyboardCheckDirect, 1}, {"mouse_check_button", F_MouseCheckButton<Held>, 1},
    {"mouse_check_button_pressed", F_MouseCheckButton<Pressed>, 1},
    {"mouse_check_button_released", F_MouseCheckButton<Released>, 1}, {"mouse_wheel_up", F_MouseWheelUp, 0},
    {"mouse_wheel_down", F_MouseWheelDown, 0},
};

// These 14 names are the optional part of the family: 81 + 14 + 13 makes 108 names, and 94 remain
// without them.
const BuiltinRegistration kJoysticks[] = {
    {"joystick_exists", F_JoystickExists, 1}, {"joystick_direction", F_JoystickDirection, 1},
    {"joystick_name", F_JoystickName, 1}, {"joystick_axes", F_JoystickAxes, 1},
    {"joystick_buttons", F_JoystickButtons, 1}, {"joystick_has_pov", F_JoystickHasPov, 1},
    {"joystick_check_button", F_JoystickCheckButton, 2}, {"joystick_xpos", F_JoystickPos<JoystickAxis::X>, 1},
    {"joystick_ypos", F_JoystickPos<JoystickAxis::Y>, 1}, {"joystick_zpos", F_JoystickPos<JoystickAxis::Z>, 1},
    {"joystick_rpos", F_JoystickPos<JoystickAxis::R>, 1}, {"joystick_upos", F_JoystickPos<JoystickAxis::U>, 1},
    {"joystick_vpos", F_JoystickPos<JoystickAxis::V>, 1}, {"joystick_pov", F_JoystickPov, 1},
};

// The places of these names depend on the joysticks: keyboard_clear is the family's 96th name with
// them and the 82nd without. Adding or moving a row shifts whatever follows it.
const BuiltinRegistration kAfterJoysticks[] = {
    {"keyboard_clear", F_KeyboardClear, 1}, {"mouse_clear", F_MouseClear, 1}, {"io_clear", F_IoClear, 0},
    {"io_handle", F_IoHandle, 0}, {"device_mouse_dbclick_enable", F_NoEffect, 1},
    {"keyboard_wait", F_KeyboardWait, 0}, {"mouse_wait", F_MouseWait, 0},
    {"browser_input_capture", F_NoEffect, 1}, {"gpio_set", F_NoEffect, 2}, {"gpio_clear", F_NoEffect, 1},
    {"gpio_get", F_NoEffect, 1}, {"gpio_set_mode", F_NoEffect, 2}, {"F_GPIO_Set_Function", F_NoEffect, 2},
};

}  // namespace

// Has to run before a script opens a dialog, since the dialog builtins take their caption from
// Dialog_Caption() at the moment of the call.
void Interaction_RegisterBuiltins() {
    // The window keeps whatever caption the game gave it, also across a relaunch.
    Dialog_SetCaption(GR_Window_DefaultCaption());
    Code_Function_AddAll(kBeforeJoysticks);
    // With version2 the joystick names are not registered at all, rather than bound to F_NoEffect.
    if (!Runner_Image().version2) Code_Function_AddAll(kJoysticks);
    Code_Function_AddAll(kAfterJoysticks);
}
