// The system, URL and launch builtins, os_is_paused and the screen's density.
#include "core/Code_Args.h"
#include "core/Code_Support.h"
#include "core/Error_Runtime.h"
#include "core/Timing_Clock.h"
#include "image/Image_Data.h"
#include "platform/Function_PlatformRoutines.h"
#include "platform/Platform_Hooks.h"
#include "platform/Platform_Layer.h"
#include "platform/Platform_Locale.h"
#include "platform/Platform_System.h"

namespace {
// The shared body of the url_open family: exactly one argument, a string.
void OpenWithOneArgument(ScriptValue& result, int32_t argc, ScriptValue* args) {
    // Set before the checks, so both refusals answer 0 without writing it themselves.
    Result_SetReal(result, 0);
    if (argc != 1) {
        Error_ReportRuntime("Illegal argument count", false);
    } else if (args[0].Kind() != VALUE_STRING) {
        // The kind is looked at only in the branch where argc is 1, so args[0] is there to be
        // read. A number is refused and not turned into text.
        Error_ReportRuntime("Illegal argument type", false);
    } else {
        // The platform layer's own answer replaces the zero, so a 0 the script sees may come from
        // a refused call or from the platform itself.
        Result_SetReal(result, Platform_OpenURLOrFile(args[0].GetText()));
    }
}
}  // namespace

void F_UrlOpen(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    OpenWithOneArgument(result, argc, args);
}

void F_UrlOpenExt(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // Surplus arguments are hidden by passing a count of 1: a call with 3 arguments opens the
    // first and ignores the rest. A count of 0 goes through unchanged, so the shared body still
    // reports it.
    OpenWithOneArgument(result, argc > 0 ? 1 : argc, args);
}

// A fixed answer: no address is looked up and the arguments are ignored.
void F_UrlGetDomain(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) { result.SetString("localhost"); }

void F_OsGetInfo(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetReal(result, Platform_GetInfoMap());
}

void F_OsGetLanguage(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    result.SetString(Platform_GetLanguage());
}

void F_OsGetRegion(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetText(result, Platform_GetRegion());
}

void F_OsGetConfig(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    // The name is read from the header of the loaded game image, so it belongs to the game's data
    // and not to the runner or the machine.
    Result_SetText(result, Runner_Image().header.configName);
}

void F_GetTimer(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetReal(result, double(Timing_Now()));
}

void F_GetDevice(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetReal(result, Platform_GetDevice());
}

void F_GetCPUDetails(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetReal(result, Platform_GetCPUDetails());
}

// A bytecode game is not compiled, whichever program runs it.
void F_CodeIsCompiled(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    // The answer is written as a real 1 or 0, as in F_PlayerRestarted and F_OsIsPaused, where
    // other routines of the family use Result_SetBool.
    Result_SetReal(result, Runner_IsCompiledMode() ? 1 : 0);
}

void F_ReleaseMode(ScriptValue&, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // A flag the call left out reads as undefined, never as what an earlier call left in the frame.
    const ScriptValue flag = argc > 0 ? args[0] : ScriptValue::OfKind(VALUE_UNDEFINED);
    // The sense is reversed: a flag below 0.5 turns release mode on, so 0 passes true and 1 passes
    // false. The local value is handed over as an argument list of one, hence index 0.
    Platform_SetReleaseMode(Arg_GetReal(&flag, 0) < 0.5);
}

void F_PlayerRun(ScriptValue&, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // An argument the script left out goes on as null and not as an empty text, which keeps the
    // two cases apart for the platform layer. Each argc test also guards its own read of args.
    Platform_RequestLaunch(argc > 0 ? Arg_GetString(args, 0) : nullptr, argc > 1 ? Arg_GetString(args, 1) : nullptr);
}

void F_PlayerRestarted(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetReal(result, Platform_WasLaunched() ? 1 : 0);
}

void F_PlayerLaunchArgs(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetText(result, Platform_LaunchArguments());
}

// It ignores its arguments, so it can stand behind any builtin whose answer is a plain zero,
// whatever the script passes.
void F_RealZero(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) { Result_SetReal(result, 0); }

// The result is of the string kind but holds a null text, so code reading it through GetText must
// be ready for null, as the cloud savers are for their first argument.
void F_NoText(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) { result.SetString(nullptr); }

void F_OsIsPaused(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    // The state is asked for on each call and nothing is remembered here, so a script that polls
    // sees the platform layer's current answer.
    Result_SetReal(result, Platform_IsPaused() ? 1 : 0);
}

void F_DisplayGetDpiX(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    // The horizontal and vertical densities are separate questions to the platform layer; the two
    // routines do not assume that they are equal.
    Result_SetReal(result, Platform_GetDpiX());
}

void F_DisplayGetDpiY(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetReal(result, Platform_GetDpiY());
}
