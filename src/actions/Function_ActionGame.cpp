// The if-actions, score, lives and health, messages and questions, scripts, the game commands,
// sounds and resource replacement.
#include <algorithm>
#include <string>

#include "actions/Action_Commands.h"
#include "actions/Action_Rules.h"
#include "actions/Function_Action.h"
#include "actions/Function_ActionRoutines.h"
#include "assets/Asset_Services.h"
#include "audio/Audio_Services.h"
#include "collision/Collision_Query.h"
#include "core/Error_Runtime.h"
#include "core/Game_Globals.h"
#include "core/Options_Game.h"
#include "core/Script_Table.h"
#include "core/Value_Convert.h"
#include "data/LoadSave_Files.h"
#include "input/IO_Services.h"
#include "instance/Event_Perform.h"
#include "render/GR_Services.h"
#include "room/Command_Instance.h"
#include "room/Command_Room.h"

namespace {

// Serves both as the upper limit on the arguments taken from the action and as the argument count
// given to the script call.
constexpr int32_t kScriptArguments = 5;

// Both pointers start as null, which is why the save and load actions test theirs before calling.
ActionGameServices g_gameServices;

int32_t I(const ScriptValue* args, int32_t i) { return Arg_GetInt32(args, i); }

// The global quantities are kept in double precision.
double RelativeTo(double current, double value) { return g_ActionRelative ? current + value : value; }

// Picks which of two sound systems the sound actions use. With the new one, the index goes to the
// audio calls with no existence check here.
bool NewAudio() { return (Options().bits & kOptionNewAudio) != 0; }

// A legacy sound that exists, else the report and -1.
int32_t LegacySound(int32_t index, const char* missing) {
    // Callers only test the returned value against 0 and go on using their own index, so -1 just
    // means that the report has been made.
    if (Sound_Exists(index)) return index;
    Error_ReportRuntime(missing, false);
    return -1;
}

// A null name counts as a missing file. The bundle is asked first, and the save area only when the
// bundle lacks the file.
bool FileExists(const char* name) {
    return name && (LoadSave_BundleFileExists(name) || LoadSave_SaveFileExists(name));
}

// The checks before a resource is replaced from a file; true when the replacement may go ahead.
bool MayReplace(bool exists, const char* fileName) {
    // The resource is checked before the file, so when both are missing only the first report is
    // made.
    if (!exists) {
        Error_ReportRuntime("Trying to replace non-existing resource.", false);
        return false;
    }
    if (!FileExists(fileName)) {
        Error_ReportRuntime("File does not exist.", false);
        return false;
    }
    return true;
}

}  // namespace

// ---- sound ----

ACTION_ROUTINE(F_ActionSound) {
    const int32_t sound = I(args, 0);
    const bool loop = Arg_GetBool(args, 1);
    if (NewAudio()) {
        Audio_PlaySoundSimple(sound, 1, loop);
    } else if (LegacySound(sound, "Trying to play non-existing sound.") >= 0) {
        Sound_Play(sound, loop);
    }
}

ACTION_ROUTINE(F_ActionEndSound) {
    const int32_t sound = I(args, 0);
    if (NewAudio()) {
        Audio_StopSound(sound);
    } else if (LegacySound(sound, "Trying to stop non-existing sound.") >= 0) {
        Sound_Stop(sound);
    }
}

ACTION_ROUTINE(F_ActionIfSound) {
    const int32_t sound = I(args, 0);
    // The && binds tighter than the ?:, so the existence test belongs to the legacy side alone. A
    // missing legacy sound answers false without a report, unlike in the play and stop actions.
    Result_SetBool(result, NewAudio() ? Audio_IsPlaying(sound) : Sound_Exists(sound) && Sound_IsPlaying(sound));
}

// ---- messages and the game ----

ACTION_ROUTINE(F_ActionMessage) {
    GR_ShowMessage(Action_DisplayText(args[0]).c_str());
    // Runs after the message has closed, so that input from while it was up does not carry over
    // into the game.
    IO_Clear();
}

// No information is displayed; the action only clears the input, as the message action does when
// it ends.
ACTION_ROUTINE(F_ActionShowInfo) { IO_Clear(); }

ACTION_ROUTINE(F_ActionShowVideo) {
    const bool fullscreen = Arg_GetBool(args, 1);
    // The two splash settings are kept opposite: full screen means not in the main window, and the
    // reverse.
    Splash_SetFullscreen(fullscreen);
    Splash_SetMain(!fullscreen);
    Show_ReportSuccess();  // the video itself is never shown
    IO_Clear();
}

ACTION_ROUTINE(F_ActionEndGame) { Command_GameEnd(); }
ACTION_ROUTINE(F_ActionRestartGame) { Command_GameRestart(); }
ACTION_ROUTINE(F_ActionSaveGame) {
    if (g_gameServices.saveToFile) g_gameServices.saveToFile(Arg_GetString(args, 0));
}
// The load is asked for through a queueing service and is not carried out in this routine.
ACTION_ROUTINE(F_ActionLoadGame) {
    if (g_gameServices.queueLoadFromFile) g_gameServices.queueLoadFromFile(Arg_GetString(args, 0));
}

// The whole structure is copied, so the caller's need not outlive the call. A later call replaces
// both services, and a null pointer in it switches that action off again.
void Action_InstallGameServices(const ActionGameServices& services) { g_gameServices = services; }

ACTION_ROUTINE(F_ActionReplaceSprite) {
    const int32_t sprite = I(args, 0);
    const char* file = Arg_GetString(args, 1);
    // MayReplace makes the reports, so nothing more is needed when it refuses. Argument 2 is read
    // only once the checks have passed.
    if (MayReplace(Sprite_IsValid(sprite), file)) Sprite_ReplaceKeepingFlags(sprite, file, I(args, 2));
}

ACTION_ROUTINE(F_ActionReplaceSound) {
    const int32_t sound = I(args, 0);
    const char* file = Arg_GetString(args, 1);
    if (MayReplace(Sound_Exists(sound), file)) Sound_ReplaceKeepingKind(sound, file);
}

ACTION_ROUTINE(F_ActionReplaceBackground) {
    const int32_t background = I(args, 0);
    const char* file = Arg_GetString(args, 1);
    if (MayReplace(Background_IsValid(background), file)) Background_ReplaceKeepingFlags(background, file);
}

// ---- if-actions ----

// objects 0: only solid instances count (place_free); otherwise every instance (place_empty).
ACTION_ROUTINE(F_ActionIfEmpty) {
    // Without self there is no shape to test, so the answer is false rather than a result left
    // unset.
    if (!self) return Result_SetBool(result, false);
    const ActionPoint p = Action_Point(self, args, 0, 1);
    // The last parameter limits the test to solid instances, so it is true exactly when the
    // objects argument is 0.
    Result_SetBool(result, Place_Empty(self, p.x, p.y, I(args, 2) == 0));
}

// The objects argument selects the opposite set from action_if_empty's: 0 meets any instance.
ACTION_ROUTINE(F_ActionIfCollision) {
    if (!self) return Result_SetBool(result, false);
    const ActionPoint p = Action_Point(self, args, 0, 1);
    // The flag test is reversed and so is the answer. Objects 0 here looks at the same instances
    // as objects 1 in F_ActionIfEmpty, and at one position the two give opposite answers.
    Result_SetBool(result, !Place_Empty(self, p.x, p.y, I(args, 2) != 0));
}

// The value is handed on as it is, not turned into true or false, so whoever reads the result
// judges its truth.
ACTION_ROUTINE(F_ActionIf) { result.Assign(args[0]); }

ACTION_ROUTINE(F_ActionIfNumber) {
    Result_SetBool(result, Action_CompareQuantity(Instance_Count(I(args, 0)), I(args, 1), I(args, 2)));
}

ACTION_ROUTINE(F_ActionIfObject) {
    if (!self) return Result_SetBool(result, false);
    const ActionPoint p = Action_Point(self, args, 1, 2);
    Result_SetBool(result, Place_Meeting(self, other, p.x, p.y, I(args, 0)));
}

ACTION_ROUTINE(F_ActionIfQuestion) {
    const int32_t answer = Dialog_ShowQuestion("", Action_DisplayText(args[0]).c_str());
    IO_Clear();
    // Only an answer of exactly 1 counts as yes; any other value gives false.
    Result_SetBool(result, answer == 1);
}

ACTION_ROUTINE(F_ActionIfDice) { Result_SetBool(result, Action_Dice(Arg_GetReal(args, 0))); }

// Buttons 1 left, 2 right, 3 middle: held or released this frame; any other value: none held.
ACTION_ROUTINE(F_ActionIfMouse) {
    const int32_t button = I(args, 0);
    if (button >= 1 && button <= 3)
        return Result_SetBool(result, IO_MouseButtonHeld(button, 0) || IO_MouseButtonReleased(button, 0));
    // This case looks at held buttons only, so a release in this frame does not keep it from being
    // true. Once one button is found held, the others are no longer asked.
    bool anyHeld = false;
    for (int32_t b = 1; b <= 3; ++b) anyHeld = anyHeld || IO_MouseButtonHeld(b, 0);
    Result_SetBool(result, !anyHeld);
}

ACTION_ROUTINE(F_ActionIfAligned) {
    if (!self) return Result_SetBool(result, false);
    Result_SetBool(result, Action_Aligned(self->x, self->y, Arg_GetReal(args, 0), Arg_GetReal(args, 1)));
}

ACTION_ROUTINE(F_ActionIfVariable) {
    // Both values are passed unconverted, so the comparison still sees their kinds. The score,
    // life and health tests work on numbers instead.
    Result_SetBool(result, Action_CompareValues(args[0], args[1], I(args, 2)));
}

// ---- scripts and events ----

// The script gets copies of arguments 1-5.
ACTION_ROUTINE(F_ActionExecuteScript) {
    // Argument 0 is the script, so the count is argc less one, held between 0 and 5: argc 4 passes
    // 3 arguments, argc 9 passes 5, and argc 1 passes none.
    Script_PerformCopies(I(args, 0), self, other, args + 1, std::clamp(argc - 1, 0, kScriptArguments),
                         kScriptArguments, result);
}

ACTION_ROUTINE(F_ActionInherited) { Event_Inherited(self, other); }

// ---- score, lives and health ----

ACTION_ROUTINE(F_ActionSetScore) {
    // The argument is read as a whole number but added in double precision, so a score of 10.5
    // with a relative 5 becomes 15.5.
    Action_SetScore(RelativeTo(g_RunnerGlobals.score, I(args, 0)));
}

ACTION_ROUTINE(F_ActionIfScore) {
    // The score is compared without rounding, so a fractional part counts; F_ActionIfLife converts
    // first.
    Result_SetBool(result, Action_CompareQuantity(g_RunnerGlobals.score, Arg_GetReal(args, 0), I(args, 1)));
}

ACTION_ROUTINE(F_ActionSetLife) {
    Action_SetLives(RelativeTo(g_RunnerGlobals.lives, I(args, 0)));
}

// Lives compare as whole numbers.
ACTION_ROUTINE(F_ActionIfLife) {
    const int32_t lives = Value_RealToInt32(g_RunnerGlobals.lives);
    Result_SetBool(result, Action_CompareQuantity(lives, I(args, 0), I(args, 1)));
}

ACTION_ROUTINE(F_ActionSetHealth) {
    // Unlike score and lives, the amount may have a fraction: health 100 with a relative -12.5
    // becomes 87.5.
    Action_SetHealth(RelativeTo(g_RunnerGlobals.health, Arg_GetReal(args, 0)));
}

ACTION_ROUTINE(F_ActionIfHealth) {
    Result_SetBool(result, Action_CompareQuantity(g_RunnerGlobals.health, Arg_GetReal(args, 0), I(args, 1)));
}

// The arguments are three pairs of a flag and a caption: 0 and 1, 2 and 3, 4 and 5. The captions
// are passed on as script values, not as text.
ACTION_ROUTINE(F_ActionSetCaption) {
    Action_SetCaptions(Arg_GetBool(args, 0), args[1], Arg_GetBool(args, 2), args[3], Arg_GetBool(args, 4), args[5]);
}

ACTION_ROUTINE(F_ActionHighscoreClear) { Score_Clear(); }
