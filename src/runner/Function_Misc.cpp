// The "Misc.." builtin family. The event, date and external-function routines live with their own
// modules; this file reads arguments for the rest and registers the whole family in order.
#include "runner/Function_Misc.h"

#include <cstring>
#include <string>

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Code_Constant.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/Options_Runner.h"
#include "core/Timing_Speed.h"
#include "image/Image_Data.h"
#include "instance/Function_Event.h"
#include "instance/Instance_Core.h"
#include "os/OS_Clipboard.h"
#include "os/OS_Priority.h"
#include "platform/Platform_Services.h"
#include "render/GR_Services.h"
#include "runner/Date_Builtins.h"

namespace {

constexpr uint8_t kFlagPlain = 0;
constexpr uint8_t kFlagMarked = 1;  // the external-function names and the game speed

// ---- window and debug helpers ----

void F_WindowHandle(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    result = ScriptValue::FromPointer(GR_Window_Handle());
}

void F_WindowDevice(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    result = ScriptValue::FromPointer(GR_Device_Handle());
}

void F_ShowDebugMessage(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // The value goes over as it is, without Arg_GetString, so the printing side sees its real
    // kind.
    Debug_PrintValue(args[0]);
}

void F_ShowDebugOverlay(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // Only the timing bit is set or cleared; the other overlay flags in g_Options keep their
    // state.
    if (Arg_GetBool(args, 0)) {
        g_Options.debugOverlayFlags |= DEBUG_OVERLAY_TIMING;
    } else {
        g_Options.debugOverlayFlags &= ~DEBUG_OVERLAY_TIMING;
    }
}

void F_DebugEvent(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const char* text = Arg_GetString(args, 0);
    // strncmp below must not be given a null pointer, so a missing text becomes an empty one.
    if (!text) text = "";
    // The text is an argument to "%s", not the format itself, so a percent sign in a game's
    // message is logged as written.
    MemLog_Event("%s", text);
    // Only the first six characters decide, so "DumpMem..." variants dump as well.
    if (std::strncmp(text, "DumpMemory", 6) == 0) MemoryManager_PrintTotal();
}

void F_SetProgramPriority(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // A refusal (no right to raise the priority) keeps the old one: nothing to tell the game.
    OS_SetThreadNice(OS_PriorityNice(Arg_GetInt32(args, 0)));
}

void F_SetApplicationTitle(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const char* text = Arg_GetString(args, 0);
    GR_Window_SetCaption(text ? text : "");
}

// ---- alarms ----

void F_AlarmSet(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    // Alarms belong to an instance, so a call without self does nothing. The index is passed on
    // unchecked; its range is SetAlarm's concern.
    if (self) self->SetAlarm(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}

void F_AlarmGet(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    // Without self the answer is -1, so the script still gets a number.
    Result_SetReal(result, self ? self->GetAlarm(Arg_GetInt32(args, 0)) : -1);
}

// ---- clipboard ----

void F_ClipboardHasText(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetBool(result, OS_Clipboard_HasText());
}

void F_ClipboardSetText(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const char* text = Arg_GetString(args, 0);
    // With no text the clipboard is not touched and the call returns 0.
    if (!text) {
        Result_SetReal(result, 0);
        return;
    }
    OS_Clipboard_SetText(text);
}

void F_ClipboardGetText(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    std::string text;
    // The local string owns the characters, so it has to outlive InitString. A failed read passes
    // nullptr rather than an empty string, which keeps failure apart from a clipboard that holds
    // empty text.
    result.InitString(OS_Clipboard_GetText(text) ? text.c_str() : nullptr);
}

// ---- game speed ----

void F_GameSetSpeed(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // The speed is read as a real, so fractions survive; the second argument is a whole number
    // that tells Game_SetSpeed which unit the speed is in.
    Game_SetSpeed(Arg_GetReal(args, 0), Arg_GetInt32(args, 1));
}

void F_GameGetSpeed(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Game_GetSpeed(Arg_GetInt32(args, 0)));
}

// The define names fix their parameter count through the template argument, while external_call0
// to external_call8 share one routine, so the name does not tell it how many values to pass. The
// declared counts follow patterns: a call takes N + 1 (external_call3 takes 4), and a define takes
// N + 3 up to external_define4 with 7, then a flat 3 from external_define5 on.
constexpr BuiltinRegistration kExternalBuiltins[] = {
    {"external_define", External_Define, BUILTIN_ARGS_ANY, kFlagMarked},
    {"external_call", External_Call, BUILTIN_ARGS_ANY, kFlagMarked},
    {"external_free", External_Free, 1, kFlagMarked},
    {"external_define0", External_DefineN<0>, 3, kFlagMarked},
    {"external_define1", External_DefineN<1>, 4, kFlagMarked},
    {"external_define2", External_DefineN<2>, 5, kFlagMarked},
    {"external_define3", External_DefineN<3>, 6, kFlagMarked},
    {"external_define4", External_DefineN<4>, 7, kFlagMarked},
    {"external_define5", External_DefineN<5>, 3, kFlagMarked},
    {"external_define6", External_DefineN<6>, 3, kFlagMarked},
    {"external_define7", External_DefineN<7>, 3, kFlagMarked},
    {"external_define8", External_DefineN<8>, 3, kFlagMarked},
    {"external_call0", External_CallN, 1, kFlagMarked},
    {"external_call1", External_CallN, 2, kFlagMarked},
    {"external_call2", External_CallN, 3, kFlagMarked},
    {"external_call3", External_CallN, 4, kFlagMarked},
    {"external_call4", External_CallN, 5, kFlagMarked},
    {"external_call5", External_CallN, 6, kFlagMarked},
    {"external_call6", External_CallN, 7, kFlagMarked},
    {"external_call7", External_CallN, 8, kFlagMarked},
    {"external_call8", External_CallN, 9, kFlagMarked},
};

// These routines read args by fixed index, so the count in each row has to cover the highest index
// used, as with alarm_set, which reads 0 and 1.
constexpr BuiltinRegistration kWindowAndDebugBuiltins[] = {
    {"window_handle", F_WindowHandle, 0, kFlagPlain},
    {"window_device", F_WindowDevice, 0, kFlagPlain},
    {"show_debug_message", F_ShowDebugMessage, 1, kFlagPlain},
    {"show_debug_overlay", F_ShowDebugOverlay, 1, kFlagPlain},
    {"debug_event", F_DebugEvent, 1, kFlagPlain},
    {"set_program_priority", F_SetProgramPriority, 1, kFlagPlain},
    {"set_application_title", F_SetApplicationTitle, 1, kFlagPlain},
    {"alarm_set", F_AlarmSet, 2, kFlagPlain},
    {"alarm_get", F_AlarmGet, 1, kFlagPlain},
};

constexpr BuiltinRegistration kClipboardBuiltins[] = {
    {"clipboard_has_text", F_ClipboardHasText, 0, kFlagPlain},
    {"clipboard_set_text", F_ClipboardSetText, 1, kFlagPlain},
    {"clipboard_get_text", F_ClipboardGetText, 0, kFlagPlain},
};

// F_GameGetSpeed reads only its first argument, so a call with one argument is enough for it.
constexpr BuiltinRegistration kSpeedBuiltins[] = {
    {"game_set_speed", F_GameSetSpeed, 2, kFlagMarked},
    {"game_get_speed", F_GameGetSpeed, 2, kFlagMarked, Takes(1, 2)},
};

// The restricted mode ("-steam", the image's header, or a game launched by another that it returns
// to) has no external functions, nor the constants that name their call types. The header is
// read by the time the families register, so the constants wait for it here.
bool RestrictedMode() { return g_Options.noExternalCalls || Runner_Image().noExternalCalls; }

// Must run after the options and the game image's header are read, since the mode is tested once,
// here. Changing the option later neither adds nor removes names.
void RegisterExternalCalls() {
    // Leaving before both steps keeps names and constants together: a restricted game has neither
    // the external_* functions nor dll_cdecl and dll_stdcall.
    if (RestrictedMode()) return;
    Code_Function_AddAll(kExternalBuiltins);
    // Games pass these numbers as the call type, so they have to agree with what the
    // external-function module expects.
    Code_Constant_AddReal("dll_cdecl", 0);
    Code_Constant_AddReal("dll_stdcall", 1);
}

}  // namespace

// The sequence of calls is the family's fixed order, so a new group must not be slipped in between
// or moved. In restricted mode the external step adds nothing and the window and debug names
// follow straight after the event names.
void Misc_RegisterBuiltins() {
    Event_RegisterFunctions();
    RegisterExternalCalls();
    Code_Function_AddAll(kWindowAndDebugBuiltins);
    Misc_RegisterVariableBuiltins();
    Code_Function_AddAll(kClipboardBuiltins);
    Function_Date_Init();
    Code_Function_AddAll(kSpeedBuiltins);
}
