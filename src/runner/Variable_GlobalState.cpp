// The global list, last part: input, the score display, time and frame, the event being performed
// and the last error.
#include <ctime>

#include "core/Error_Runtime.h"
#include "core/Event_Context.h"
#include "core/Game_Globals.h"
#include "core/Timing_Clock.h"
#include "core/UTF8_Text.h"
#include "input/IO_Services.h"
#include "net/DebugOverlay_Markers.h"
#include "render/GR_Services.h"
#include "runner/Date_Time.h"
#include "runner/Runner_Loop.h"
#include "runner/Runner_LoopState.h"
#include "runner/Variable_Lists.h"
#include "runner/Variable_Support.h"

namespace {
// Passed to each window and input call behind the mouse variables, so they all follow the same
// pointer.
constexpr int32_t kMouse = 0;

// The debug overlay measures the momentary frame rate at the end of every frame.
double MomentaryFrameRate() { return double(DebugOverlay_FrameRate()); }

// A rule that reads or writes one integer of the runner through a pair of functions.
template <int32_t (*Get)()>
bool GV_Int(CInstance*, int32_t, ScriptValue* out) {
    return Variable_PutReal(out, Get());
}
// Set returns nothing, so the write counts as done even if Set ignores the number.
template <void (*Set)(int32_t)>
bool SV_Rounded(CInstance*, int32_t, ScriptValue* value) {
    Set(Variable_Round(Variable_Real(value)));
    return true;
}

// ---- input ----

bool GV_MouseX(CInstance*, int32_t, ScriptValue* out) { return Variable_PutReal(out, GR_Window_GetMouseRoomX(kMouse)); }
bool GV_MouseY(CInstance*, int32_t, ScriptValue* out) { return Variable_PutReal(out, GR_Window_GetMouseRoomY(kMouse)); }
// GV_Int takes a getter without parameters and SV_Rounded a setter with one, so these wrappers fix
// the mouse number. In the setters the button comes first and the mouse second; both are integers,
// so a swap would compile unnoticed.
int32_t MouseButton() { return IO_GetButton(kMouse); }
int32_t MouseLastButton() { return IO_GetLastButton(kMouse); }
void SetMouseButton(int32_t button) { IO_SetButton(button, kMouse); }
void SetMouseLastButton(int32_t button) { IO_SetLastButton(button, kMouse); }

bool GV_KeyboardLastChar(CInstance*, int32_t, ScriptValue* out) {
    char text[4] = {};
    char* end = text;
    UTF8_EncodeChar(end, IO_GetLastChar());
    return Variable_PutText(out, text);
}
// The text's first character.
bool SV_KeyboardLastChar(CInstance*, int32_t, ScriptValue* value) {
    // An empty string has no first character, so it is refused like a value of another kind and
    // the last character stays as it was.
    const char* text = value->Kind() == VALUE_STRING ? value->GetText() : nullptr;
    if (!text || !*text) return false;
    IO_SetLastChar(UTF8_DecodeChar(text));
    return true;
}

bool GV_KeyboardString(CInstance*, int32_t, ScriptValue* out) { return Variable_PutText(out, IO_GetKeyboardString()); }
bool SV_KeyboardString(CInstance*, int32_t, ScriptValue* value) {
    // Another kind of value is passed on as null instead of being refused, so the script's
    // assignment counts as done, unlike one to keyboard_lastchar.
    IO_SetKeyboardString(value->Kind() == VALUE_STRING ? value->GetText() : nullptr);
    return true;
}

// A getter and a setter around the global field, there only to give cursor_sprite the shape that
// GV_Int and SV_Rounded need.
int32_t CursorSprite() { return g_RunnerGlobals.cursorSprite; }
void SetCursorSprite(int32_t sprite) { g_RunnerGlobals.cursorSprite = sprite; }

// ---- score display ----

template <bool RunnerGlobals::*Flag>
bool GV_Show(CInstance*, int32_t, ScriptValue* out) {
    return Variable_PutReal(out, g_RunnerGlobals.*Flag ? 1.0 : 0.0);
}
template <bool RunnerGlobals::*Flag>
bool SV_Show(CInstance*, int32_t, ScriptValue* value) {
    g_RunnerGlobals.*Flag = Variable_Flag(Variable_Real(value));
    // Only show_score leaves this extra mark, and it does so for either value: writing false also
    // records that the flag was set. Writes to show_lives and show_health don't touch it.
    if (Flag == &RunnerGlobals::showScore) g_RunnerGlobals.showScoreSet = true;
    return true;
}

template <ScriptString* RunnerGlobals::*Caption>
bool GV_Caption(CInstance*, int32_t, ScriptValue* out) {
    const ScriptString* caption = g_RunnerGlobals.*Caption;
    return Variable_PutText(out, caption ? caption->text : nullptr);
}
// The caption shares the value's string. Values of other kinds are refused: a caption is text.
template <ScriptString* RunnerGlobals::*Caption>
bool SV_Caption(CInstance*, int32_t, ScriptValue* value) {
    // A string value may still carry a null pointer, which has to be caught before its count is
    // raised.
    if (value->Kind() != VALUE_STRING || !value->str) return false;
    // The global holds a count of its own. It is taken before the old string is released, so
    // assigning the string already in place can't free it midway: a count of 2 goes to 3 and back
    // to 2.
    ++value->str->refCount;
    ScriptString_Release(g_RunnerGlobals.*Caption);
    g_RunnerGlobals.*Caption = value->str;
    return true;
}

// ---- time and frame ----

int32_t Fps() { return Run_Fps(); }
// fps and fps_real come from different sources, Run_Fps and the debug overlay, so the two needn't
// agree.
bool GV_FpsReal(CInstance*, int32_t, ScriptValue* out) { return Variable_PutReal(out, MomentaryFrameRate()); }
bool GV_CurrentTime(CInstance*, int32_t, ScriptValue* out) {
    // The division comes before the conversion to double, so an integer clock reading loses its
    // remainder: 2999 gives 2, not 2.999.
    return Variable_PutReal(out, double(Timing_Now() / 1000));
}

// std::tm counts years from 1900 and months from 0, and Offset turns them into calendar numbers: a
// tm_year of 124 reads 2024 and a tm_mon of 0 reads 1. The weekday keeps its own count, with
// Sunday as 0. Each read asks for the time again, so a script that reads the hour and then the
// minute can get them from two different moments.
template <int std::tm::*Field, int Offset>
bool GV_Clock(CInstance*, int32_t, ScriptValue* out) {
    return Variable_PutReal(out, Time_Now().*Field + Offset);
}

// ---- event and errors ----

template <int32_t EventContext::*Field>
bool GV_Event(CInstance*, int32_t, ScriptValue* out) {
    // Read from the shared context at the moment of the call, so the answer follows whichever
    // event the context then describes.
    return Variable_PutReal(out, g_EventContext.*Field);
}
// Serves both event_action and secure_mode, which read a fixed 0 and have no setter.
bool GV_Zero(CInstance*, int32_t, ScriptValue* out) { return Variable_PutReal(out, 0); }

bool GV_ErrorOccurred(CInstance*, int32_t, ScriptValue* out) { return Variable_PutReal(out, Error_Occurred()); }
bool SV_ErrorOccurred(CInstance*, int32_t, ScriptValue* value) {
    // Half is the threshold: 0.5 sets the mark, while 0.4 and negative numbers clear it.
    Error_SetOccurred(Variable_Real(value) >= 0.5);
    return true;
}
bool GV_ErrorLast(CInstance*, int32_t, ScriptValue* out) {
    const ScriptString* last = Error_Last();
    return Variable_PutText(out, last ? last->text : nullptr);
}
// Like the captions, only a string is taken.
bool SV_ErrorLast(CInstance*, int32_t, ScriptValue* value) {
    if (value->Kind() != VALUE_STRING) return false;
    // Replaces the text alone; error_occurred is a separate mark that this function doesn't set.
    Error_SetLast(value->GetText());
    return true;
}
// Asked for on each read, so a changed surface id shows up without registering the row again.
int32_t ApplicationSurface() { return GR_ApplicationSurfaceId(); }

// A variable that is one integer behind a plain getter and setter needs only a row with GV_Int and
// SV_Rounded. Those with their own functions convert text, take a mouse number or refuse some
// values.
const VariableRow kState[] = {
    {"mouse_x", GV_MouseX, nullptr},
    {"mouse_y", GV_MouseY, nullptr},
    {"mouse_button", GV_Int<MouseButton>, SV_Rounded<SetMouseButton>},
    {"mouse_lastbutton", GV_Int<MouseLastButton>, SV_Rounded<SetMouseLastButton>},
    {"keyboard_key", GV_Int<IO_GetKey>, SV_Rounded<IO_SetKey>},
    {"keyboard_lastkey", GV_Int<IO_GetLastKey>, SV_Rounded<IO_SetLastKey>},
    {"keyboard_lastchar", GV_KeyboardLastChar, SV_KeyboardLastChar},
    {"keyboard_string", GV_KeyboardString, SV_KeyboardString},
    {"cursor_sprite", GV_Int<CursorSprite>, SV_Rounded<SetCursorSprite>},

    {"show_score", GV_Show<&RunnerGlobals::showScore>, SV_Show<&RunnerGlobals::showScore>},
    {"show_lives", GV_Show<&RunnerGlobals::showLives>, SV_Show<&RunnerGlobals::showLives>},
    {"show_health", GV_Show<&RunnerGlobals::showHealth>, SV_Show<&RunnerGlobals::showHealth>},
    {"caption_score", GV_Caption<&RunnerGlobals::captionScore>, SV_Caption<&RunnerGlobals::captionScore>},
    {"caption_lives", GV_Caption<&RunnerGlobals::captionLives>, SV_Caption<&RunnerGlobals::captionLives>},
    {"caption_health", GV_Caption<&RunnerGlobals::captionHealth>, SV_Caption<&RunnerGlobals::captionHealth>},

    {"fps", GV_Int<Fps>, nullptr},
    {"fps_real", GV_FpsReal, nullptr},
    {"current_time", GV_CurrentTime, nullptr},
    {"current_year", GV_Clock<&std::tm::tm_year, 1900>, nullptr},
    {"current_month", GV_Clock<&std::tm::tm_mon, 1>, nullptr},
    {"current_day", GV_Clock<&std::tm::tm_mday, 0>, nullptr},
    {"current_weekday", GV_Clock<&std::tm::tm_wday, 0>, nullptr},
    {"current_hour", GV_Clock<&std::tm::tm_hour, 0>, nullptr},
    {"current_minute", GV_Clock<&std::tm::tm_min, 0>, nullptr},
    {"current_second", GV_Clock<&std::tm::tm_sec, 0>, nullptr},

    {"event_type", GV_Event<&EventContext::type>, nullptr},
    {"event_number", GV_Event<&EventContext::number>, nullptr},
    {"event_object", GV_Event<&EventContext::objectIndex>, nullptr},
    {"event_action", GV_Zero, nullptr},
    {"secure_mode", GV_Zero, nullptr},
    {"error_occurred", GV_ErrorOccurred, SV_ErrorOccurred},
    {"error_last", GV_ErrorLast, SV_ErrorLast},
    {"application_surface", GV_Int<ApplicationSurface>, nullptr},
};
}  // namespace

// Depends on its caller, Variable_RegisterGlobalList, to clear the needs-instance flag first and
// set it again afterwards.
void Variable_RegisterGlobalState() { Variable_AddRows(kState); }
