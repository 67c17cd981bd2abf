#include "runner/Function_Resource.h"

#include "assets/Asset_Services.h"
#include "assets/Function_Background.h"
#include "assets/Function_Font.h"
#include "audio/Audio_Services.h"
#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Code_Constant.h"
#include "core/Script_Builtins.h"
#include "core/Script_Table.h"
#include "image/Image_Data.h"
#include "instance/Function_Object.h"
#include "instance/Object_Resource.h"
#include "render/GR_Services.h"
#include "room/Function_Path.h"
#include "room/Function_Room.h"
#include "room/Function_TimeLine.h"
#include "room/Room_Services.h"
#include "room/Room_Table.h"
#include "runner/Asset_Lookup.h"

namespace {
// asset_get_type's numbers; shaders have no constant of their own.
enum AssetType : int32_t {
    kAssetUnknown = -1,
    kAssetObject = 0,
    kAssetSprite = 1,
    kAssetSound = 2,
    kAssetRoom = 3,
    kAssetBackground = 4,
    kAssetPath = 5,
    kAssetScript = 6,
    kAssetFont = 7,
    kAssetTimeline = 8,
    kAssetShader = 10,
};

// ---- kinds whose owners are not built yet ----
//
// STAND-IN: sprites, backgrounds and fonts keep some of their builtins with
// their owners, which do not exist yet. Until they land, each name is registered in its place
// and answers as for a resource that is not there: the name builtins read the kind's name
// lookup ("<undefined>"), the exists builtins its exists lookup, and every other builtin gives
// the real -1. The owners replace these registrations with their own routines.

struct PendingKind {
    bool (*exists)(int32_t index);
    const char* (*name)(int32_t index);
};

constexpr PendingKind kSprites{Sprite_IsValid, Sprite_GetName};

template <const PendingKind& Kind>
void F_PendingName(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    result.SetString(Kind.name(Arg_GetInt32(args, 0)));
}
template <const PendingKind& Kind>
void F_PendingExists(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetBool(result, Kind.exists(Arg_GetInt32(args, 0)));
}
void F_PendingOther(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetReal(result, -1);
}

const BuiltinRegistration kSpriteRows[] = {
    {"sprite_name", F_PendingName<kSprites>, 1, 0},
    {"sprite_exists", F_PendingExists<kSprites>, 1, 0},
    {"sprite_get_name", F_PendingName<kSprites>, 1, 0},
    {"sprite_get_number", F_PendingOther, 1, 0},
    {"sprite_get_width", F_PendingOther, 1, 0},
    {"sprite_get_height", F_PendingOther, 1, 0},
    {"sprite_get_transparent", F_PendingOther, 1, 0},
    {"sprite_get_smooth", F_PendingOther, 1, 0},
    {"sprite_get_preload", F_PendingOther, 1, 0},
    {"sprite_get_xoffset", F_PendingOther, 1, 0},
    {"sprite_get_yoffset", F_PendingOther, 1, 0},
    {"sprite_get_bbox_mode", F_PendingOther, 1, 0},
    {"sprite_get_bbox_left", F_PendingOther, 1, 0},
    {"sprite_get_bbox_right", F_PendingOther, 1, 0},
    {"sprite_get_bbox_top", F_PendingOther, 1, 0},
    {"sprite_get_bbox_bottom", F_PendingOther, 1, 0},
    {"sprite_get_precise", F_PendingOther, 1, 0},
    {"sprite_collision_mask", F_PendingOther, 9, 0},
    {"sprite_set_cache_size", F_PendingOther, 2, 0},
    {"sprite_set_cache_size_ext", F_PendingOther, 3, 0},
    {"font_set_cache_size", F_PendingOther, 2, 0},
    {"sprite_get_tpe", F_PendingOther, 2, 0},
    {"sprite_set_offset", F_PendingOther, 3, 1},
    {"sprite_set_bbox_mode", F_PendingOther, 2, 1},
    {"sprite_set_bbox", F_PendingOther, 5, 1},
    {"sprite_set_precise", F_PendingOther, 2, 1},
    {"sprite_set_alpha_from_sprite", F_PendingOther, 2, 1},
    {"sprite_add", F_PendingOther, 6, 1},
    {"sprite_create_from_screen", F_PendingOther, 8, 1},
    {"sprite_add_from_screen", F_PendingOther, 7, 1},
    {"sprite_create_from_surface", F_PendingOther, 9, 1},
    {"sprite_add_from_surface", F_PendingOther, 8, 1},
    {"sprite_replace", F_PendingOther, 7, 1},
    {"sprite_add_sprite", F_PendingOther, 1, 1},
    {"sprite_replace_sprite", F_PendingOther, 2, 1},
    {"sprite_save_strip", F_PendingOther, 2, 1},
    {"sprite_delete", F_PendingOther, 1, 1},
    {"sprite_duplicate", F_PendingOther, 1, 1},
    {"sprite_assign", F_PendingOther, 2, 1},
    {"sprite_merge", F_PendingOther, 2, 1},
    {"sprite_save", F_PendingOther, 3, 1},
    {"sprite_prefetch", F_PendingOther, 1, 1},
    {"sprite_prefetch_multi", F_PendingOther, 1, 1},
    {"sprite_flush", F_PendingOther, 1, 1},
    {"sprite_flush_multi", F_PendingOther, 1, 1},
};

// The texture builtins of backgrounds come with the textures' family.
const BuiltinRegistration kBackgroundRows[] = {
    {"background_prefetch", F_PendingOther, 1, 1},
    {"background_prefetch_multi", F_PendingOther, 1, 1},
    {"background_flush", F_PendingOther, 1, 1},
    {"background_flush_multi", F_PendingOther, 1, 1},
};

const BuiltinRegistration kSoundRows[] = {
    {"sound_name", F_SoundGetName, 1, 0},
    {"sound_exists", F_SoundExists, 1, 0},
    {"sound_get_name", F_SoundGetName, 1, 0},
    {"sound_get_kind", F_SoundGetKind, 1, 0},
    {"sound_get_preload", F_SoundGetPreload, 1, 0},
    {"sound_discard", F_SoundDiscard, 1, 0},
    {"sound_restore", F_SoundRestore, 1, 0},
    {"sound_add", F_SoundAdd, 3, 1},
    {"sound_replace", F_SoundReplace, 4, 1},
    {"sound_delete", F_SoundDelete, 1, 1},
    {"audio_delete", F_SoundDelete, 1, 1},
};

// ---- the asset lookups ----

void F_AssetGetIndex(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Code_Constant_LookupAsset(Arg_GetString(args, 0), result);
}

void F_AssetGetType(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Resource_AssetType(Arg_GetString(args, 0)));
}

int32_t FindSound(const char* name) {
    const int32_t legacy = Sound_FindByName(name);
    return legacy >= 0 ? legacy : Audio_FindSoundByName(name);
}

const BuiltinRegistration kAssetLookups[] = {
    {"asset_get_index", F_AssetGetIndex, 1, 1},
    {"asset_get_type", F_AssetGetType, 1, 1},
};

struct AssetFinder {
    int32_t (*find)(const char* name);
    AssetType type;
};
}  // namespace

int32_t Resource_AssetType(const char* name) {
    if (!name) return kAssetUnknown;
    static constexpr AssetFinder kFinders[] = {
        {Object_Find, kAssetObject},
        {Sprite_FindByName, kAssetSprite},
        {FindSound, kAssetSound},
        {Background_FindByName, kAssetBackground},
        {Path_Find, kAssetPath},
        {Font_FindByName, kAssetFont},
        {TimeLine_Find, kAssetTimeline},
        {Script_Find, kAssetScript},
        {Room_Find, kAssetRoom},
        {Shader_FindByName, kAssetShader},
    };
    for (const AssetFinder& finder : kFinders)
        if (finder.find(name) >= 0) return finder.type;
    return kAssetUnknown;
}

void Resource_RegisterFunctions() {
    const bool newerFormat = Runner_Image().version2;
    Code_Function_AddAll(kSpriteRows);
    Background_RegisterBuiltins();
    Code_Function_AddAll(kBackgroundRows);
    Code_Function_AddAll(kSoundRows);
    Font_RegisterBuiltins();
    Script_RegisterBuiltins();
    Path_RegisterBuiltins();
    TimeLine_RegisterBuiltins();
    Object_RegisterFunctions();
    Room_RegisterBuiltins(newerFormat);
    Code_Function_AddAll(kAssetLookups);
}
