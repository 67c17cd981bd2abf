/*
 * Lets scripts query, make, change and save backgrounds by index. Each builtin reads its arguments
 * by position, passes them to the background table or to one CBackground, and writes a number or
 * string into the result if it has an answer. Property queries go through BackgroundProperty,
 * which handles a missing background in one place. Failures reach the script as a runtime error, a
 * console line, or just a 0 or -1, depending on the builtin. The functions are reached through the
 * table at the end, which Background_RegisterBuiltins hands over.
 */
#include "assets/Function_Background.h"

#include "assets/Background_Table.h"
#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"

namespace {

using Args = ScriptValue*;

// Numeric answers go through here as doubles; a 32-bit index fits a double exactly, so it comes
// back from the script unchanged.
void Real(ScriptValue& result, double value) { result = ScriptValue::FromReal(value); }

// A property of the background named by the first argument, or -1 without one.
template <typename Read>
void BackgroundProperty(ScriptValue& result, Args args, Read read) {
    // The reader runs only on a background that exists. Flags answer 1 or 0, so a script can tell
    // a false flag from a missing background, which gives -1.
    const CBackground* background = Background_Get(Arg_GetInt32(args, 0));
    Real(result, background ? double(read(*background)) : -1);
}

void F_BackgroundExists(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Real(result, Background_IsValid(Arg_GetInt32(args, 0)) ? 1 : 0);
}

void F_BackgroundGetName(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    result.SetString(Background_GetName(Arg_GetInt32(args, 0)));
}

void F_BackgroundGetWidth(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    BackgroundProperty(result, args, [](const CBackground& b) { return b.GetWidth(); });
}
void F_BackgroundGetHeight(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    BackgroundProperty(result, args, [](const CBackground& b) { return b.GetHeight(); });
}
void F_BackgroundGetTransparent(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    BackgroundProperty(result, args, [](const CBackground& b) { return b.IsTransparent() ? 1 : 0; });
}
void F_BackgroundGetSmooth(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    BackgroundProperty(result, args, [](const CBackground& b) { return b.IsSmooth() ? 1 : 0; });
}
void F_BackgroundGetPreload(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    BackgroundProperty(result, args, [](const CBackground& b) { return b.IsPreload() ? 1 : 0; });
}

void F_BackgroundSetAlphaFromBackground(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    CBackground* destination = Background_Get(Arg_GetInt32(args, 0));
    const CBackground* source = Background_Get(Arg_GetInt32(args, 1));
    // Does nothing, and reports nothing, when either background is missing. The result is not
    // written.
    if (destination && source) destination->SetAlphaFrom(*source);
}

void F_BackgroundCreateFromScreen(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // The two flags are read as reals and are true above zero, so 0.3 counts as true and -1 as
    // false.
    Real(result,
         Background_CreateFromScreen(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                                     Arg_GetInt32(args, 3), Arg_GetReal(args, 4) > 0, Arg_GetReal(args, 5) > 0));
}

void F_BackgroundCreateFromSurface(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // Takes one argument more than the screen form, which moves the flags to positions 5 and 6;
    // they are read with Arg_GetBool, not by a test above zero.
    Real(result, Background_CreateFromSurface(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                                              Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), Arg_GetBool(args, 5),
                                              Arg_GetBool(args, 6)));
}

void F_BackgroundCreateColour(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const int32_t index = Background_CreateNew();
    // The new slot is used at once without a null test, so Background_CreateNew must return an
    // index that Background_Get accepts. The index is answered after the fill.
    Background_Get(index)->CreateFilled(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), true);
    Real(result, index);
}

void F_BackgroundCreateGradient(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const int32_t index = Background_CreateNew();
    // Follows the same steps as F_BackgroundCreateColour, with two more integers for the gradient,
    // and depends on the new index in the same way.
    Background_Get(index)->CreateGradient(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                                          Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), true);
    Real(result, index);
}

void F_BackgroundAdd(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // The script sets the two flags; the last argument is fixed here. Whatever Background_Add
    // returns is the script's answer.
    Real(result, Background_Add(Arg_GetString(args, 0), Arg_GetBool(args, 1), Arg_GetBool(args, 2), true));
}

void F_Unsupported(ScriptValue& result, CInstance*, CInstance*, int32_t, Args) {
    // Two registered names share this function, so a call to either ends in a console line and -1.
    // It reads no arguments.
    dbg_printf("unsupported function\n");
    Real(result, -1);
}

void F_BackgroundReplace(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const int32_t index = Arg_GetInt32(args, 0);
    // The index is tested before the name is read, so the runtime error means a missing
    // background. A replacement that fails on a valid index also answers 0, but raises no error
    // here.
    if (!Background_IsValid(index)) {
        Error_ReportRuntime("Trying to replace non-existing background.", false);
        return Real(result, 0);
    }
    const char* name = Arg_GetString(args, 1);
    Real(result, Background_Replace(index, name, Arg_GetBool(args, 2), Arg_GetBool(args, 3), true) ? 1 : 0);
}

void F_BackgroundDelete(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // The table's own answer decides, so there is no separate validity test. The script gets 0
    // after the error and 1 after a deletion.
    if (!Background_Delete(Arg_GetInt32(args, 0))) {
        Error_ReportRuntime("Trying to delete non-existing background.", false);
        return Real(result, 0);
    }
    Real(result, 1);
}

void F_BackgroundDuplicate(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const int32_t copy = Background_Duplicate(Arg_GetInt32(args, 0));
    // A negative index is the sign of failure and still goes to the script as its answer after the
    // error.
    if (copy < 0) Error_ReportRuntime("Trying to duplicate non-existing background.", false);
    Real(result, copy);
}

void F_BackgroundAssign(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    if (!Background_Assign(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)))
        Error_ReportRuntime("Error assigning a background.", false);
}

void F_BackgroundSave(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    const CBackground* background = Background_Get(Arg_GetInt32(args, 0));
    const char* file = Arg_GetString(args, 1);
    // A missing background and a missing file name give the same runtime error. A failure to write
    // the image is milder: it goes to the console alone.
    if (!background || !file) return Error_ReportRuntime("Trying to save non-existing background bitmap.", false);
    if (!background->SaveAsPng(file)) dbg_printf("background_save() failed - no bitmap data available\n");
}

// The spellings color and colour share one function, as do background_name and
// background_get_name. The first number matches the arguments read: background_create_from_surface
// reads positions 0 to 6 and lists 7. Keep the two in step when a function changes.
constexpr BuiltinRegistration kBackgroundBuiltins[] = {
    {"background_name", F_BackgroundGetName, 1, 0},
    {"background_exists", F_BackgroundExists, 1, 0},
    {"background_get_name", F_BackgroundGetName, 1, 0},
    {"background_get_width", F_BackgroundGetWidth, 1, 0},
    {"background_get_height", F_BackgroundGetHeight, 1, 0},
    {"background_get_transparent", F_BackgroundGetTransparent, 1, 0},
    {"background_get_smooth", F_BackgroundGetSmooth, 1, 0},
    {"background_get_preload", F_BackgroundGetPreload, 1, 0},
    {"background_set_alpha_from_background", F_BackgroundSetAlphaFromBackground, 2, 1},
    {"background_create_color", F_BackgroundCreateColour, 3, 1},
    {"background_create_colour", F_BackgroundCreateColour, 3, 1},
    {"background_replace", F_BackgroundReplace, 4, 1},
    {"background_create_from_screen", F_BackgroundCreateFromScreen, 6, 1},
    {"background_create_from_surface", F_BackgroundCreateFromSurface, 7, 1},
    {"background_create_gradient", F_BackgroundCreateGradient, 5, 1},
    {"background_add", F_BackgroundAdd, 3, 1},
    {"background_add_background", F_Unsupported, 1, 1},
    {"background_replace_background", F_Unsupported, 2, 1},
    {"background_delete", F_BackgroundDelete, 1, 1},
    {"background_duplicate", F_BackgroundDuplicate, 1, 1},
    {"background_assign", F_BackgroundAssign, 2, 1},
    {"background_save", F_BackgroundSave, 2, 1},
};

}  // namespace

void Background_RegisterBuiltins() { Code_Function_AddAll(kBackgroundBuiltins); }
