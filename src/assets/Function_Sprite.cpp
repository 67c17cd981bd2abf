// The sprite builtins and the background residency builtins: queries, setters, sprites made at
// run time, masks, saving and texture residency. They read and check arguments; the work is the
// sprite table's and the run-time sprites' (Sprite_Table.h, Sprite_Runtime.h).
#include "assets/Function_Sprite.h"

#include "assets/Background_Table.h"
#include "assets/Sprite_Runtime.h"
#include "assets/Sprite_Table.h"
#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "render/GR_TPage.h"
#include "render/GR_Texture.h"

namespace {

using Args = ScriptValue*;

// Both instances are unnamed because no sprite builtin here depends on its caller. `argc` is named
// for sprite_replace, which checks it. A routine that returns without setting `result` leaves it
// as the caller prepared it.
#define SPRITE_ROUTINE(name) void name(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args args)

void Real(ScriptValue& result, double value) { Result_SetReal(result, value); }

// Flags count when above 0.
bool Flag(Args args, int32_t i) { return Arg_GetReal(args, i) > 0; }

// Returns void, so a void routine can report and leave in one statement, `return Report(...)`.
void Report(const char* text) { Error_ReportRuntime(text, false); }

// May give null, and the callers test for it before using the sprite. `i` is the argument's place,
// not the sprite index.
CSprite* SpriteArg(Args args, int32_t i = 0) { return Sprite_Get(Arg_GetInt32(args, i)); }

// ---- queries ----

template <typename Read>
void Property(ScriptValue& result, Args args, Read read) {
    // `read` runs only on an existing sprite; a missing one answers -1. A property can hold -1
    // itself, an x origin for instance, so the answer alone does not prove that the sprite is
    // missing.
    const CSprite* sprite = SpriteArg(args);
    Real(result, sprite ? double(read(*sprite)) : -1);
}

// Expands to a whole routine. `expression` is written in terms of `s`, the sprite, and flags are
// turned into 1 or 0 in it because Property converts the value to double.
#define SPRITE_PROPERTY(name, expression) \
    SPRITE_ROUTINE(name) { Property(result, args, [](const CSprite& s) { return expression; }); }

SPRITE_ROUTINE(F_SpriteExists) { Result_SetBool(result, Sprite_IsValid(Arg_GetInt32(args, 0))); }
SPRITE_ROUTINE(F_SpriteGetName) { result.SetString(Sprite_GetName(Arg_GetInt32(args, 0))); }
SPRITE_PROPERTY(F_SpriteGetNumber, s.m_numb)
SPRITE_PROPERTY(F_SpriteGetWidth, s.m_width)
SPRITE_PROPERTY(F_SpriteGetHeight, s.m_height)
SPRITE_PROPERTY(F_SpriteGetTransparent, s.m_transparent ? 1 : 0)
SPRITE_PROPERTY(F_SpriteGetSmooth, s.m_smooth ? 1 : 0)
SPRITE_PROPERTY(F_SpriteGetPreload, s.m_preload ? 1 : 0)
SPRITE_PROPERTY(F_SpriteGetXOffset, s.m_xOrigin)
SPRITE_PROPERTY(F_SpriteGetYOffset, s.m_yOrigin)
SPRITE_PROPERTY(F_SpriteGetBBoxMode, s.m_bboxMode)
SPRITE_PROPERTY(F_SpriteGetBBoxLeft, s.m_bboxLeft)
SPRITE_PROPERTY(F_SpriteGetBBoxRight, s.m_bboxRight)
SPRITE_PROPERTY(F_SpriteGetBBoxTop, s.m_bboxTop)
SPRITE_PROPERTY(F_SpriteGetBBoxBottom, s.m_bboxBottom)
SPRITE_PROPERTY(F_SpriteGetPrecise, s.m_preciseCollision ? 1 : 0)

// ---- changing ----

SPRITE_ROUTINE(F_SpriteCollisionMask) {
    // A missing sprite or one without frames is passed over silently, before the kind is looked
    // at; only an existing sprite of another kind is reported.
    CSprite* sprite = SpriteArg(args);
    if (!sprite || sprite->m_numb <= 0) return;
    if (sprite->m_kind != SPRITE_KIND_BITMAP) return Report("sprite_collision_mask: not supported for vector sprites");
    // Set before the build, so that BuildCollisionMasks already sees a precise sprite.
    sprite->m_preciseCollision = true;
    // Filled by position: arguments 3 to 6 must stay in the order of SpriteBox's fields.
    const SpriteBox box{Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), Arg_GetInt32(args, 5), Arg_GetInt32(args, 6)};
    sprite->BuildCollisionMasks(Flag(args, 1), Arg_GetInt32(args, 2), box, Arg_GetInt32(args, 7),
                                Arg_GetInt32(args, 8));
}

// The cache builtins of other platforms answer 0 and do nothing here.
SPRITE_ROUTINE(F_ZeroResult) { Real(result, 0); }

// A setter on the sprite of the first argument; its instances recompute their boxes after it.
template <typename Change>
void ChangeShape(Args args, Change change) {
    // The index is kept beside the pointer because Sprite_MarkInstancesDirty works by index.
    const int32_t index = Arg_GetInt32(args, 0);
    CSprite* sprite = Sprite_Get(index);
    // `change` answers whether it changed the sprite. A refusal or a missing sprite ends here, so
    // the instances are marked only after a real change.
    if (!sprite || !change(*sprite)) return;
    Sprite_MarkInstancesDirty(index);
}

SPRITE_ROUTINE(F_SpriteSetOffset) {
    ChangeShape(args, [args](CSprite& s) {
        // The origin is stored as given, without clamping to the sprite's size, so negative values
        // and points outside the image are kept.
        s.m_xOrigin = Arg_GetInt32(args, 1);
        s.m_yOrigin = Arg_GetInt32(args, 2);
        return true;
    });
}

SPRITE_ROUTINE(F_SpriteSetBBoxMode) {
    ChangeShape(args, [args](CSprite& s) {
        s.SetBoundingBoxMode(Arg_GetInt32(args, 1));
        return true;
    });
}

SPRITE_ROUTINE(F_SpriteSetBBox) {
    ChangeShape(args, [args](CSprite& s) {
        s.SetBoundingBox({Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4)});
        return true;
    });
}

SPRITE_ROUTINE(F_SpriteSetPrecise) {
    ChangeShape(args, [args](CSprite& s) {
        const bool precise = Flag(args, 1);
        // Only turning precision on can be refused, and only for a sprite that is not a bitmap and
        // has no masks yet. With argument 0.5 the flag is on, since it is above 0, so a skeleton
        // sprite without masks is reported and stays unchanged; with 0 the same sprite goes on to
        // SetPrecise(false).
        if (precise && s.m_kind != SPRITE_KIND_BITMAP && !s.MasksReady()) {
            Report("sprite_set_precise: can't set precise collision on vector sprite with no collision masks "
                   "generated");
            return false;
        }
        s.SetPrecise(precise);
        return true;
    });
}

SPRITE_ROUTINE(F_SpriteSetAlphaFromSprite) {
    CSprite* sprite = SpriteArg(args);
    const CSprite* source = SpriteArg(args, 1);
    // Missing sprites are skipped without a report, unlike in sprite_assign and sprite_merge.
    if (!sprite || !source) return;
    // The sprite to change is tested first, so when neither is a bitmap only this report appears.
    if (sprite->m_kind != SPRITE_KIND_BITMAP)
        return Report("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector "
                      "sprite");
    if (source->m_kind != SPRITE_KIND_BITMAP)
        return Report("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive "
                      "transparency from is a vector sprite");
    sprite->SetAlphaFromSprite(*source);
}

// ---- adding and replacing ----

// The builtins' file options: a strip of `frames` frames at the origin, the background removed
// when asked, else the file's alpha kept.
SpriteLoadOptions FileOptions(Args args, int32_t first, bool precise) {
    // `first` is the place of the frame count, and the four options after it follow in order.
    // sprite_add passes 1 and reads arguments 1 to 5; sprite_replace passes 2, having an index in
    // front, and reads 2 to 6.
    SpriteLoadOptions options;
    options.frames = Arg_GetInt32(args, first);
    // Chosen by the builtin and not by the script: sprite_add passes false, sprite_replace true.
    options.precise = precise;
    options.transparent = Flag(args, first + 1);
    options.smooth = Flag(args, first + 2);
    options.xOrigin = Arg_GetInt32(args, first + 3);
    options.yOrigin = Arg_GetInt32(args, first + 4);
    // Exactly one of the two is on: either the background is removed or the alpha in the file
    // counts.
    options.keepFileAlpha = !options.transparent;
    return options;
}

SPRITE_ROUTINE(F_SpriteAdd) { Real(result, Sprite_Add(Arg_GetString(args, 0), FileOptions(args, 1, false))); }

SPRITE_ROUTINE(F_SpriteReplace) {
    // Another count of arguments than the seven registered does nothing.
    const int32_t index = argc == 7 ? Arg_GetInt32(args, 0) : -1;
    // A wrong argument count has become index -1 above, so it and an unknown sprite share this
    // exit and answer -1. From here on the answer is a boolean for success or failure.
    if (!Sprite_IsValid(index)) return Real(result, -1);
    Result_SetBool(result, Sprite_Replace(index, Arg_GetString(args, 1), FileOptions(args, 2, true)));
}

SPRITE_ROUTINE(F_SpriteCreateFromScreen) {
    // Four integers, two flags and two integers, in script order. The surface form below has the
    // surface id in front, which moves each of these one place on: the flags are at 4 and 5 here,
    // at 5 and 6 there.
    Real(result, Sprite_CreateFromScreen(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                                         Arg_GetInt32(args, 3), Flag(args, 4), Flag(args, 5), Arg_GetInt32(args, 6),
                                         Arg_GetInt32(args, 7)));
}

SPRITE_ROUTINE(F_SpriteCreateFromSurface) {
    Real(result, Sprite_CreateFromSurface(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                                          Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), Flag(args, 5), Flag(args, 6),
                                          Arg_GetInt32(args, 7), Arg_GetInt32(args, 8)));
}

// The bitmap sprite of the first argument, else null (a report for the other kinds).
CSprite* BitmapSpriteArg(Args args, const char* refusal) {
    // Null covers two cases: a missing sprite, which stays silent, and a sprite of another kind,
    // which has been reported by then. Callers therefore only skip their work and add no message.
    CSprite* sprite = SpriteArg(args);
    if (sprite && sprite->m_kind != SPRITE_KIND_BITMAP) {
        Report(refusal);
        return nullptr;
    }
    return sprite;
}

SPRITE_ROUTINE(F_SpriteAddFromScreen) {
    // Argument 0 is the sprite that receives the frame, so the screen arguments start at 1.
    if (CSprite* sprite = BitmapSpriteArg(args, "sprite_add_from_screen: not supported with vector sprites"))
        Sprite_AddFromScreen(*sprite, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3),
                             Arg_GetInt32(args, 4), Flag(args, 5), Flag(args, 6));
}

SPRITE_ROUTINE(F_SpriteAddFromSurface) {
    if (CSprite* sprite = BitmapSpriteArg(args, "sprite_add_from_surface: not supported with vector sprites"))
        Sprite_AddFromSurface(*sprite, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3),
                              Arg_GetInt32(args, 4), Arg_GetInt32(args, 5), Flag(args, 6), Flag(args, 7));
}

// Stands behind sprite_add_sprite and sprite_replace_sprite: the names resolve, but a call only
// writes a debug line and answers -1.
SPRITE_ROUTINE(F_Unsupported) {
    dbg_printf("unsupported function\n");
    Real(result, -1);
}

// ---- deleting, copying, merging ----

SPRITE_ROUTINE(F_SpriteDelete) {
    const int32_t index = Arg_GetInt32(args, 0);
    // Three outcomes: -1 for an index that names no sprite, otherwise a boolean telling whether
    // the deletion worked.
    if (!Sprite_IsValid(index)) return Real(result, -1);
    Result_SetBool(result, Sprite_Delete(index));
}

SPRITE_ROUTINE(F_SpriteDuplicate) {
    const int32_t index = Arg_GetInt32(args, 0);
    const CSprite* sprite = Sprite_Get(index);
    // The kind tests apply only to an existing sprite. A missing one falls through to
    // Sprite_Duplicate, and that function's answer is what the script gets.
    if (sprite && sprite->m_kind == SPRITE_KIND_VECTOR) return Report("sprite_duplicate: not supported for vector sprites");
    if (sprite && sprite->m_kind == SPRITE_KIND_SKELETON)
        return Report("sprite_duplicate: not supported for skeleton based sprites");
    Real(result, Sprite_Duplicate(index));
}

// The refusal for a pair of sprites of the wrong kinds, in the order the builtins test them;
// null when both are bitmap sprites.
struct KindRefusal {
    // Picks which sprite of the pair the row tests: true for the destination, false for the
    // source.
    bool destination;
    int32_t kind;
    const char* text;
};

// The reference to an array of four makes a table of any other length a compile error. The first
// matching row wins, so order matters: with a skeleton destination and a vector source, row two
// matches before row three and the text names the source.
const char* RefusePair(const CSprite& destination, const CSprite& source, const KindRefusal (&refusals)[4]) {
    for (const KindRefusal& r : refusals)
        if ((r.destination ? destination : source).m_kind == r.kind) return r.text;
    return nullptr;
}

// Both vector rows come before both skeleton rows; moving them changes which message a mixed pair
// gets.
constexpr KindRefusal kAssignRefusals[] = {
    {true, SPRITE_KIND_VECTOR, "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite"},
    {false, SPRITE_KIND_VECTOR, "sprite_assign: not supported for vector sprites - source sprite is a vector sprite"},
    {true, SPRITE_KIND_SKELETON,
     "sprite_assign: not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
    {false, SPRITE_KIND_SKELETON,
     "sprite_assign: not supported for skeleton based sprites - source sprite is a skeleton sprite"},
};

// Same order as the table for sprite_assign; only the texts differ, as they carry the builtin's
// name.
constexpr KindRefusal kMergeRefusals[] = {
    {true, SPRITE_KIND_VECTOR, "sprite_merge: not supported for vector sprites - destination sprite is a vector sprite"},
    {false, SPRITE_KIND_VECTOR, "sprite_merge: not supported for vector sprites - source sprite is a vector sprite"},
    {true, SPRITE_KIND_SKELETON,
     "sprite_merge: not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
    {false, SPRITE_KIND_SKELETON,
     "sprite_merge: not supported for skeleton based sprites - source sprite is a skeleton sprite"},
};

SPRITE_ROUTINE(F_SpriteAssign) {
    const int32_t destination = Arg_GetInt32(args, 0), source = Arg_GetInt32(args, 1);
    // This test must come before RefusePair, because the pointers from Sprite_Get are dereferenced
    // there without a null check.
    if (!Sprite_IsValid(destination) || !Sprite_IsValid(source))
        return Report("Cannot assign to or from non-existing sprite");
    if (const char* refusal = RefusePair(*Sprite_Get(destination), *Sprite_Get(source), kAssignRefusals))
        return Report(refusal);
    // Works on indices, and a failure inside the copy gets its own report, distinct from a missing
    // sprite or a refused kind.
    if (!Sprite_Assign(destination, source)) Report("Error assigning a sprite.");
}

SPRITE_ROUTINE(F_SpriteMerge) {
    CSprite* destination = SpriteArg(args);
    const CSprite* source = SpriteArg(args, 1);
    if (!destination || !source) return Report("Cannot merge to or from non-existing sprite");
    if (const char* refusal = RefusePair(*destination, *source, kMergeRefusals)) return Report(refusal);
    // Changes the destination in place; the source is const and is only read.
    destination->Merge(*source);
}

// ---- saving ----

SPRITE_ROUTINE(F_SpriteSaveStrip) {
    const CSprite* sprite = SpriteArg(args);
    const char* name = Arg_GetString(args, 1);
    // No sprite, no file name or no frames: nothing is written and nothing reported.
    if (!sprite || !name || sprite->m_numb <= 0) return;
    if (sprite->m_kind != SPRITE_KIND_BITMAP) return Report("sprite_save_strip: not supported for vector sprites");
    // A failed save shows only on the debug console, not as a runtime error, and the script's
    // result is not set.
    if (!Sprite_SaveStrip(*sprite, name)) dbg_printf("sprite_save_strip() failed - Missing bitmap data\n");
}

SPRITE_ROUTINE(F_SpriteSave) {
    const CSprite* sprite = SpriteArg(args);
    if (!sprite) return;
    if (sprite->m_kind != SPRITE_KIND_BITMAP) return Report("sprite_save: not supported for vector sprites");
    // The frame number is passed on unchecked; a false answer ends in the same kind of debug line
    // as for a strip.
    if (!Sprite_SaveFrame(*sprite, Arg_GetInt32(args, 1), Arg_GetString(args, 2)))
        dbg_printf("sprite_save() failed - no bitmap data available\n");
}

// ---- texture residency ----

// One id of a residency builtin: "Sprite" or "Background" for the not-found line, the test that
// the id names a resource, and the work, which answers false when the builtin must stop at once
// with -1 (sprites of other kinds).
struct Residency {
    const char* noun;
    // Has to be asked before `touch`, which dereferences the resource without testing for null;
    // TouchOne keeps that order.
    bool (*exists)(int32_t index);
    bool (*touch)(const char* routine, int32_t index);
};

bool TouchSprite(const char* routine, int32_t index, bool resident) {
    const CSprite& sprite = *Sprite_Get(index);
    // False ends the whole builtin, so in an array one sprite of another kind also stops the
    // entries after it.
    if (sprite.m_kind != SPRITE_KIND_BITMAP) {
        dbg_printf("%s: not supported for vector sprites (sprite id %d)\n", routine, index);
        return false;
    }
    Sprite_SetResident(sprite, resident);
    return true;
}

// These two fix the `resident` flag, giving TouchSprite the two-parameter shape that
// Residency::touch needs.
bool PrefetchSprite(const char* routine, int32_t index) { return TouchSprite(routine, index, true); }
bool FlushSprite(const char* routine, int32_t index) { return TouchSprite(routine, index, false); }

// Backgrounds are only ever made resident: their flush builtins prefetch as well.
bool PrefetchBackground(const char*, int32_t index) {
    // Relies on TouchOne having checked the index with Background_IsValid.
    const CBackground& background = *Background_Get(index);
    const TexturePageEntry* page = background.GetPageEntry();
    // A background on a texture page uses that page's slot, otherwise its own texture's. Slot 0 is
    // valid; a negative one means there is nothing to prefetch, which still counts as done.
    const int32_t slot = page ? GR_TPE_PageSlot(*page) : background.GetTextureSlot();
    if (slot >= 0) GR_D3D_PrefetchTexture(GR_Texture_GetDevice(slot));
    return true;
}

// These descriptors are template arguments by reference below, so they need static storage and
// cannot become local variables.
constexpr Residency kPrefetchSprites{"Sprite", Sprite_IsValid, PrefetchSprite};
constexpr Residency kFlushSprites{"Sprite", Sprite_IsValid, FlushSprite};
constexpr Residency kPrefetchBackgrounds{"Background", Background_IsValid, PrefetchBackground};

// False when the builtin stops with -1.
bool TouchOne(const char* routine, const Residency& kind, int32_t index) {
    // An unknown id is noted and skipped, not treated as a stop: true lets an array continue, and
    // makes sprite_prefetch answer 0 even for a missing sprite.
    if (!kind.exists(index)) {
        dbg_printf("%s: %s id %d not found\n", routine, kind.noun, index);
        return true;
    }
    return kind.touch(routine, index);
}

template <const Residency& Kind>
void TouchSingle(ScriptValue& result, Args args, const char* routine) {
    Real(result, TouchOne(routine, Kind, Arg_GetInt32(args, 0)) ? 0 : -1);
}

// Takes one array and handles its entries in order. Given 3, a string, 99 and 5, where 99 does not
// exist, it touches 3, logs entries 1 and id 99, touches 5 and answers 0. Were 5 a vector sprite,
// the answer would be -1 with 3 already touched.
template <const Residency& Kind>
void TouchArray(ScriptValue& result, Args args, const char* routine) {
    // Set first so that each early return below answers -1; only reaching the end replaces it with
    // 0.
    Real(result, -1);
    const ScriptValue& list = args[0];
    if (list.Kind() != VALUE_ARRAY) return dbg_printf("%s: parameter should be array of sprite indices\n", routine);
    // Exactly one row is accepted, so a two-dimensional array is refused. A single row of length 0
    // passes, and the loop does nothing.
    if (!list.arr || !list.arr->rows || list.arr->rowCount != 1)
        return dbg_printf("%s: array parameter invalid\n", routine);
    const ScriptArrayRow& row = list.arr->rows[0];
    for (int32_t i = 0; i < row.length; ++i) {
        const ScriptValue& entry = row.items[i];
        const uint32_t kind = entry.Kind();
        // Checked per entry, so a value that is not a number is skipped and does not end the call.
        if (kind != VALUE_REAL && kind != VALUE_INT32 && kind != VALUE_INT64 && kind != VALUE_BOOL) {
            dbg_printf("%s: array entry %d has wrong type\n", routine, i);
            continue;
        }
        // Stops at once and leaves -1 in place; entries already handled are not undone.
        if (!TouchOne(routine, Kind, Arg_GetInt32(row.items, i))) return;
    }
    Real(result, 0);
}

// The string is used only for the debug lines, but it has to match the script name for them to be
// of use.
SPRITE_ROUTINE(F_SpritePrefetch) { TouchSingle<kPrefetchSprites>(result, args, "sprite_prefetch"); }
SPRITE_ROUTINE(F_SpritePrefetchMulti) { TouchArray<kPrefetchSprites>(result, args, "sprite_prefetch_multi"); }
SPRITE_ROUTINE(F_SpriteFlush) { TouchSingle<kFlushSprites>(result, args, "sprite_flush"); }
SPRITE_ROUTINE(F_SpriteFlushMulti) { TouchArray<kFlushSprites>(result, args, "sprite_flush_multi"); }
// background_flush is registered on this routine too, so its debug lines also say
// background_prefetch.
SPRITE_ROUTINE(F_BackgroundPrefetch) { TouchSingle<kPrefetchBackgrounds>(result, args, "background_prefetch"); }
SPRITE_ROUTINE(F_BackgroundPrefetchMulti) {
    TouchArray<kPrefetchBackgrounds>(result, args, "background_prefetch_multi");
}

// The count in a row must cover the highest index its routine reads: sprite_collision_mask reads
// up to 8 and has 9. Several names may share a routine, as sprite_name and sprite_get_name do, and
// the cache names all lead to F_ZeroResult.
constexpr BuiltinRegistration kSpriteBuiltins[] = {
    {"sprite_name", F_SpriteGetName, 1, 0},
    {"sprite_exists", F_SpriteExists, 1, 0},
    {"sprite_get_name", F_SpriteGetName, 1, 0},
    {"sprite_get_number", F_SpriteGetNumber, 1, 0},
    {"sprite_get_width", F_SpriteGetWidth, 1, 0},
    {"sprite_get_height", F_SpriteGetHeight, 1, 0},
    {"sprite_get_transparent", F_SpriteGetTransparent, 1, 0},
    {"sprite_get_smooth", F_SpriteGetSmooth, 1, 0},
    {"sprite_get_preload", F_SpriteGetPreload, 1, 0},
    {"sprite_get_xoffset", F_SpriteGetXOffset, 1, 0},
    {"sprite_get_yoffset", F_SpriteGetYOffset, 1, 0},
    {"sprite_get_bbox_mode", F_SpriteGetBBoxMode, 1, 0},
    {"sprite_get_bbox_left", F_SpriteGetBBoxLeft, 1, 0},
    {"sprite_get_bbox_right", F_SpriteGetBBoxRight, 1, 0},
    {"sprite_get_bbox_top", F_SpriteGetBBoxTop, 1, 0},
    {"sprite_get_bbox_bottom", F_SpriteGetBBoxBottom, 1, 0},
    {"sprite_get_precise", F_SpriteGetPrecise, 1, 0},
    {"sprite_collision_mask", F_SpriteCollisionMask, 9, 0},
    {"sprite_set_cache_size", F_ZeroResult, 2, 0},
    {"sprite_set_cache_size_ext", F_ZeroResult, 3, 0},
    {"font_set_cache_size", F_ZeroResult, 2, 0},
    {"sprite_get_tpe", F_ZeroResult, 2, 0},
    {"sprite_set_offset", F_SpriteSetOffset, 3, 1},
    {"sprite_set_bbox_mode", F_SpriteSetBBoxMode, 2, 1},
    {"sprite_set_bbox", F_SpriteSetBBox, 5, 1},
    {"sprite_set_precise", F_SpriteSetPrecise, 2, 1},
    {"sprite_set_alpha_from_sprite", F_SpriteSetAlphaFromSprite, 2, 1},
    {"sprite_add", F_SpriteAdd, 6, 1},
    {"sprite_create_from_screen", F_SpriteCreateFromScreen, 8, 1},
    {"sprite_add_from_screen", F_SpriteAddFromScreen, 7, 1},
    {"sprite_create_from_surface", F_SpriteCreateFromSurface, 9, 1},
    {"sprite_add_from_surface", F_SpriteAddFromSurface, 8, 1},
    {"sprite_replace", F_SpriteReplace, 7, 1},
    {"sprite_add_sprite", F_Unsupported, 1, 1},
    {"sprite_replace_sprite", F_Unsupported, 2, 1},
    {"sprite_save_strip", F_SpriteSaveStrip, 2, 1},
    {"sprite_delete", F_SpriteDelete, 1, 1},
    {"sprite_duplicate", F_SpriteDuplicate, 1, 1},
    {"sprite_assign", F_SpriteAssign, 2, 1},
    {"sprite_merge", F_SpriteMerge, 2, 1},
    {"sprite_save", F_SpriteSave, 3, 1},
    {"sprite_prefetch", F_SpritePrefetch, 1, 1},
    {"sprite_prefetch_multi", F_SpritePrefetchMulti, 1, 1},
    {"sprite_flush", F_SpriteFlush, 1, 1},
    {"sprite_flush_multi", F_SpriteFlushMulti, 1, 1},
};

// The flush names point to the prefetch routines on purpose, since a background has no release
// path here.
constexpr BuiltinRegistration kBackgroundTextureBuiltins[] = {
    {"background_prefetch", F_BackgroundPrefetch, 1, 1},
    {"background_prefetch_multi", F_BackgroundPrefetchMulti, 1, 1},
    {"background_flush", F_BackgroundPrefetch, 1, 1},
    {"background_flush_multi", F_BackgroundPrefetchMulti, 1, 1},
};

}  // namespace

// Registers the sprite names only; the background names above need the separate call below.
void Sprite_RegisterBuiltins() { Code_Function_AddAll(kSpriteBuiltins); }

void Background_RegisterTextureBuiltins() { Code_Function_AddAll(kBackgroundTextureBuiltins); }
