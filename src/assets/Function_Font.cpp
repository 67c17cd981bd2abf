/*
 * Gives scripts the builtins that query, add, replace and delete fonts. Each routine reads its
 * arguments by position, looks up or changes the font table through the Font_ functions, and
 * writes one real or string as its result. Queries give a fallback value when the index names no
 * font, without reporting anything here. The sprite forms, replacing and deleting check the index
 * or sprite first and report a runtime error when it is not there. The table at the end ties the
 * script names to the routines, and Font_RegisterBuiltins hands it over.
 */
#include "assets/Function_Font.h"

#include "assets/Asset_Services.h"
#include "assets/Font_Table.h"
#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"

namespace {

using Args = ScriptValue*;

void Real(ScriptValue& result, double value) { result = ScriptValue::FromReal(value); }

// A property of the font named by the first argument, or `missing` without one.
template <typename Read>
void FontProperty(ScriptValue& result, Args args, double missing, Read read) {
    // The index is looked up afresh on each call, so no font pointer is kept that a later delete
    // or replace could leave dangling.
    const CFontVn* font = Font_Get(Arg_GetInt32(args, 0));
    // The cast lets the lambdas return whatever number type the property has.
    Real(result, font ? double(read(*font)) : missing);
}

void F_FontExists(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Real(result, Font_IsValid(Arg_GetInt32(args, 0)) ? 1 : 0);
}

void F_FontGetName(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    result.SetString(Font_GetName(Arg_GetInt32(args, 0)));
}

void F_FontGetFontName(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const CFontVn* font = Font_Get(Arg_GetInt32(args, 0));
    // If GetFontName returns a temporary, it lives to the end of this statement, so the pointer
    // holds while SetString runs.
    result.SetString(font ? font->GetFontName().c_str() : "");
}

void F_FontGetSize(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    FontProperty(result, args, 0, [](const CFontVn& f) { return f.GetSize(); });
}
void F_FontGetBold(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // A font that is not bold and an index with no font both read as 0; font_exists tells them
    // apart.
    FontProperty(result, args, 0, [](const CFontVn& f) { return f.IsBold() ? 1 : 0; });
}
void F_FontGetItalic(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    FontProperty(result, args, 0, [](const CFontVn& f) { return f.IsItalic() ? 1 : 0; });
}
void F_FontGetFirst(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // No font gives -1 here, since 0 could itself be a character code.
    FontProperty(result, args, -1, [](const CFontVn& f) { return f.GetFirst(); });
}
void F_FontGetLast(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    FontProperty(result, args, -1, [](const CFontVn& f) { return f.GetLast(); });
}

void F_FontAdd(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // Whatever Font_AddTrueType returns goes to the script as a real; nothing is checked or
    // reported here.
    Real(result, Font_AddTrueType(Arg_GetString(args, 0), Arg_GetInt32(args, 1), Arg_GetBool(args, 2),
                                  Arg_GetBool(args, 3), Arg_GetInt32(args, 4), Arg_GetInt32(args, 5)));
}

// The sprite argument at `i` when it names a sprite; else the message and false.
bool SpriteArg(Args args, int32_t i, const char* message) {
    // Only tests and reports. The callers read the same argument again to get the index.
    if (Sprite_IsValid(Arg_GetInt32(args, i))) return true;
    Error_ReportRuntime(message, false);
    return false;
}

constexpr const char* kNoSpriteToAdd = "Trying to create font from non-existing sprite.";
constexpr const char* kNoSpriteToReplace = "Trying to replace font from non-existing sprite.";
constexpr const char* kNoFontToReplace = "Trying to replace non-existing font.";

// (sprite, first or map, proportional, separation): `add` with the sprite, the proportional flag
// and the separation.
template <typename Add>
void AddSpriteFont(ScriptValue& result, Args args, Add add) {
    // A failed add gives -1, where a failed replace gives 0, because an add returns an index and 0
    // could be one.
    if (!SpriteArg(args, 0, kNoSpriteToAdd)) return Real(result, -1);
    // Argument 1 is left to the lambda: it is a number for font_add_sprite and a string for
    // font_add_sprite_ext.
    Real(result, add(Arg_GetInt32(args, 0), Arg_GetBool(args, 2), Arg_GetInt32(args, 3)));
}

void F_FontAddSprite(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    AddSpriteFont(result, args, [args](int32_t sprite, bool proportional, int32_t separation) {
        return Font_AddSprite(sprite, Arg_GetInt32(args, 1), proportional, separation);
    });
}

void F_FontAddSpriteExt(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    AddSpriteFont(result, args, [args](int32_t sprite, bool proportional, int32_t separation) {
        return Font_AddSpriteExt(sprite, Arg_GetString(args, 1), proportional, separation);
    });
}

void F_FontReplace(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const int32_t index = Arg_GetInt32(args, 0);
    // Unlike the sprite replacements below, this stops at an index with no font and replaces
    // nothing.
    if (!Font_IsValid(index)) {
        Error_ReportRuntime(kNoFontToReplace, false);
        return Real(result, 0);
    }
    // The font's arguments are those of font_add moved up by one, as the index comes first.
    Real(result, Font_ReplaceTrueType(index, Arg_GetString(args, 1), Arg_GetInt32(args, 2), Arg_GetBool(args, 3),
                                      Arg_GetBool(args, 4), Arg_GetInt32(args, 5), Arg_GetInt32(args, 6))
                     ? 1
                     : 0);
}

// (index, sprite, first or map, proportional, separation): a slot that holds no font is reported
// and the sprite font still goes into it.
template <typename Replace>
void ReplaceSpriteFont(ScriptValue& result, Args args, Replace replace) {
    const int32_t index = Arg_GetInt32(args, 0);
    // There is no return here, so a call with both a bad index and a bad sprite makes two reports,
    // the font's first.
    if (!Font_IsValid(index)) Error_ReportRuntime(kNoFontToReplace, false);
    // A missing sprite does end the call, before anything is replaced.
    if (!SpriteArg(args, 1, kNoSpriteToReplace)) return Real(result, 0);
    Real(result, replace(index, Arg_GetInt32(args, 1), Arg_GetBool(args, 3), Arg_GetInt32(args, 4)) ? 1 : 0);
}

void F_FontReplaceSprite(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    ReplaceSpriteFont(result, args, [args](int32_t index, int32_t sprite, bool proportional, int32_t separation) {
        return Font_ReplaceSprite(index, sprite, Arg_GetInt32(args, 2), proportional, separation);
    });
}

void F_FontReplaceSpriteExt(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    ReplaceSpriteFont(result, args, [args](int32_t index, int32_t sprite, bool proportional, int32_t separation) {
        return Font_ReplaceSpriteExt(index, sprite, Arg_GetString(args, 2), proportional, separation);
    });
}

void F_FontDelete(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const int32_t index = Arg_GetInt32(args, 0);
    // Checked before deleting, so a second delete of the same index is reported and gives 0,
    // unless a font has been put there since.
    if (!Font_IsValid(index)) {
        Error_ReportRuntime("Trying to delete non-existing font.", false);
        return Real(result, 0);
    }
    Font_Delete(index);
    Real(result, 1);
}

// Each row holds the script name, the routine, the argument count and a flag, which is 1 on the
// rows that change fonts and 0 on the queries. The routines ignore the count they are called with,
// so a row's count must cover the highest argument its routine reads: font_replace reads 0 to 6
// and has 7. font_name and font_get_name share one routine.
constexpr BuiltinRegistration kFontBuiltins[] = {
    {"font_name", F_FontGetName, 1, 0},
    {"font_exists", F_FontExists, 1, 0},
    {"font_get_name", F_FontGetName, 1, 0},
    {"font_get_fontname", F_FontGetFontName, 1, 0},
    {"font_get_size", F_FontGetSize, 1, 0},
    {"font_get_bold", F_FontGetBold, 1, 0},
    {"font_get_italic", F_FontGetItalic, 1, 0},
    {"font_get_first", F_FontGetFirst, 1, 0},
    {"font_get_last", F_FontGetLast, 1, 0},
    {"font_add", F_FontAdd, 6, 1},
    {"font_replace", F_FontReplace, 7, 1},
    {"font_add_sprite", F_FontAddSprite, 4, 1},
    {"font_add_sprite_ext", F_FontAddSpriteExt, 4, 1},
    {"font_replace_sprite", F_FontReplaceSprite, 5, 1},
    {"font_replace_sprite_ext", F_FontReplaceSpriteExt, 5, 1},
    {"font_delete", F_FontDelete, 1, 1},
};

}  // namespace

// The table and routines are private to this file, so this call is how scripts come to reach them.
void Font_RegisterBuiltins() { Code_Function_AddAll(kFontBuiltins); }
