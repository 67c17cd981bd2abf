#include "runner/Function_Resource.h"

#include <span>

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
#include "instance/Object_Resource.h"
#include "render/GR_Services.h"
#include "room/Function_Room.h"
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
// STAND-IN: sprites, backgrounds, sounds, fonts, paths and time lines keep their builtins with
// their owners, which do not exist yet. Until they land, each name is registered in its place
// and answers as for a resource that is not there: the name builtins read the kind's name
// lookup ("<undefined>"), the exists builtins its exists lookup, and every other builtin gives
// the real -1. The owners replace these registrations with their own routines.

struct PendingKind {
    bool (*exists)(int32_t index);
    const char* (*name)(int32_t index);
};

enum Role : uint8_t { kOther, kName, kExists };

struct PendingRow {
    const char* name;
    int32_t args;
    uint8_t flag;
    Role role = kOther;
};

bool PathExists(int32_t) { return false; }
const char* PathName(int32_t) { return "<undefined>"; }
bool TimeLineExists(int32_t index) { return TimeLine_Data(index) != nullptr; }

constexpr PendingKind kSprites{Sprite_IsValid, Sprite_GetName};
constexpr PendingKind kBackgrounds{Background_IsValid, Background_GetName};
constexpr PendingKind kSounds{Sound_Exists, Sound_GetName};
constexpr PendingKind kPaths{PathExists, PathName};
constexpr PendingKind kTimeLines{TimeLineExists, TimeLine_Name};

template <const PendingKind& Kind>
void F_PendingName(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    result.SetString(Kind.name(Arg_GetInt32(args, 0)));
}
template <const PendingKind& Kind>
void F_PendingExists(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    result = ScriptValue::FromReal(Kind.exists(Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}
void F_PendingOther(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    result = ScriptValue::FromReal(-1.0);
}

template <const PendingKind& Kind>
void RegisterPending(std::span<const PendingRow> rows) {
    for (const PendingRow& row : rows) {
        BuiltinRoutine routine = F_PendingOther;
        if (row.role == kName) routine = F_PendingName<Kind>;
        if (row.role == kExists) routine = F_PendingExists<Kind>;
        Code_Function_Add(row.name, routine, row.args, row.flag);
    }
}

const PendingRow kSpriteRows[] = {
    {"sprite_name", 1, 0, kName},
    {"sprite_exists", 1, 0, kExists},
    {"sprite_get_name", 1, 0, kName},
    {"sprite_get_number", 1, 0},
    {"sprite_get_width", 1, 0},
    {"sprite_get_height", 1, 0},
    {"sprite_get_transparent", 1, 0},
    {"sprite_get_smooth", 1, 0},
    {"sprite_get_preload", 1, 0},
    {"sprite_get_xoffset", 1, 0},
    {"sprite_get_yoffset", 1, 0},
    {"sprite_get_bbox_mode", 1, 0},
    {"sprite_get_bbox_left", 1, 0},
    {"sprite_get_bbox_right", 1, 0},
    {"sprite_get_bbox_top", 1, 0},
    {"sprite_get_bbox_bottom", 1, 0},
    {"sprite_get_precise", 1, 0},
    {"sprite_collision_mask", 9, 0},
    {"sprite_set_cache_size", 2, 0},
    {"sprite_set_cache_size_ext", 3, 0},
    {"font_set_cache_size", 2, 0},
    {"sprite_get_tpe", 2, 0},
    {"sprite_set_offset", 3, 1},
    {"sprite_set_bbox_mode", 2, 1},
    {"sprite_set_bbox", 5, 1},
    {"sprite_set_precise", 2, 1},
    {"sprite_set_alpha_from_sprite", 2, 1},
    {"sprite_add", 6, 1},
    {"sprite_create_from_screen", 8, 1},
    {"sprite_add_from_screen", 7, 1},
    {"sprite_create_from_surface", 9, 1},
    {"sprite_add_from_surface", 8, 1},
    {"sprite_replace", 7, 1},
    {"sprite_add_sprite", 1, 1},
    {"sprite_replace_sprite", 2, 1},
    {"sprite_save_strip", 2, 1},
    {"sprite_delete", 1, 1},
    {"sprite_duplicate", 1, 1},
    {"sprite_assign", 2, 1},
    {"sprite_merge", 2, 1},
    {"sprite_save", 3, 1},
    {"sprite_prefetch", 1, 1},
    {"sprite_prefetch_multi", 1, 1},
    {"sprite_flush", 1, 1},
    {"sprite_flush_multi", 1, 1},
};

// The texture builtins of backgrounds come with the textures' family, the screen-less creation
// with surfaces.
const PendingRow kBackgroundRows[] = {
    {"background_create_from_surface", 7, 1},
    {"background_prefetch", 1, 1},
    {"background_prefetch_multi", 1, 1},
    {"background_flush", 1, 1},
    {"background_flush_multi", 1, 1},
};

const PendingRow kSoundRows[] = {
    {"sound_name", 1, 0, kName},
    {"sound_exists", 1, 0, kExists},
    {"sound_get_name", 1, 0, kName},
    {"sound_get_kind", 1, 0},
    {"sound_get_preload", 1, 0},
    {"sound_discard", 1, 0},
    {"sound_restore", 1, 0},
    {"sound_add", 3, 1},
    {"sound_replace", 4, 1},
    {"sound_delete", 1, 1},
    {"audio_delete", 1, 1},
};

const PendingRow kPathRows[] = {
    {"path_name", 1, 0, kName},
    {"path_exists", 1, 0, kExists},
    {"path_get_name", 1, 0, kName},
    {"path_get_length", 1, 0},
    {"path_get_time", 2, 0},
    {"path_get_kind", 1, 0},
    {"path_get_closed", 1, 0},
    {"path_get_precision", 1, 0},
    {"path_get_number", 1, 0},
    {"path_get_point_x", 2, 0},
    {"path_get_point_y", 2, 0},
    {"path_get_point_speed", 2, 0},
    {"path_get_x", 2, 0},
    {"path_get_y", 2, 0},
    {"path_get_speed", 2, 0},
    {"path_set_kind", 2, 1},
    {"path_set_closed", 2, 1},
    {"path_set_precision", 2, 1},
    {"path_add", 0, 1},
    {"path_duplicate", 1, 1},
    {"path_assign", 2, 1},
    {"path_append", 2, 1},
    {"path_delete", 1, 1},
    {"path_add_point", 4, 1},
    {"path_insert_point", 5, 1},
    {"path_change_point", 5, 1},
    {"path_delete_point", 2, 1},
    {"path_clear_points", 1, 1},
    {"path_reverse", 1, 1},
    {"path_mirror", 1, 1},
    {"path_flip", 1, 1},
    {"path_rotate", 2, 1},
    {"path_rescale", 3, 1},
    {"path_shift", 3, 1},
};

const PendingRow kTimeLineRows[] = {
    {"timeline_name", 1, 0, kName},
    {"timeline_exists", 1, 0, kExists},
    {"timeline_get_name", 1, 0, kName},
    {"timeline_add", 0, 1},
    {"timeline_delete", 1, 1},
    {"timeline_moment_clear", 2, 1},
    {"timeline_clear", 1, 1},
    {"timeline_moment_add", 3, 1},
    {"timeline_moment_add_script", 3, 1},
    {"timeline_size", 1, 1},
    {"timeline_max_moment", 1, 1},
};

// ---- the asset lookups ----

void F_AssetGetIndex(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Code_Constant_LookupAsset(Arg_GetString(args, 0), result);
}

void F_AssetGetType(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    result = ScriptValue::FromReal(Resource_AssetType(Arg_GetString(args, 0)));
}

int32_t FindSound(const char* name) {
    const int32_t legacy = Sound_FindByName(name);
    return legacy >= 0 ? legacy : Audio_FindSoundByName(name);
}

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
    RegisterPending<kSprites>(kSpriteRows);
    Background_RegisterBuiltins();
    RegisterPending<kBackgrounds>(kBackgroundRows);
    RegisterPending<kSounds>(kSoundRows);
    Font_RegisterBuiltins();
    Script_RegisterBuiltins();
    RegisterPending<kPaths>(kPathRows);
    RegisterPending<kTimeLines>(kTimeLineRows);
    Object_RegisterFunctions();
    Room_RegisterBuiltins(newerFormat);
    Code_Function_Add("asset_get_index", F_AssetGetIndex, 1, 1);
    Code_Function_Add("asset_get_type", F_AssetGetType, 1, 1);
}
