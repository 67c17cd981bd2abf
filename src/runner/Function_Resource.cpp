/*
 * Registers the resource builtins family by family and answers the two lookups that take a
 * resource name. Resource_RegisterFunctions calls each family's own registration and adds the two
 * tables held here, for sounds and for the lookups. asset_get_index hands the name on to the
 * constant lookup, while asset_get_type goes through Resource_AssetType, which asks one finder per
 * kind until one knows the name.
 */
#include "runner/Function_Resource.h"

#include "assets/Asset_Services.h"
#include "assets/Function_Background.h"
#include "assets/Function_Font.h"
#include "assets/Function_Sprite.h"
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
#include "runner/Sprite_RuntimeInstances.h"

namespace {
// asset_get_type's numbers; shaders have no constant of their own.
enum AssetType : int32_t {
    // Scripts receive these numbers, so existing values must stay as they are. Unknown is -1
    // because 0 already means object; 9 is not used here.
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

// Each row gives name, routine, argument count and a flag. Two pairs of names share a routine:
// sound_name with sound_get_name, and sound_delete with audio_delete.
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

// Asks the audio engine only when the first search returns a negative index. The result can come
// from either source, so it tells that a sound exists but not which of the two holds it.
int32_t FindSound(const char* name) {
    const int32_t legacy = Sound_FindByName(name);
    return legacy >= 0 ? legacy : Audio_FindSoundByName(name);
}

const BuiltinRegistration kAssetLookups[] = {
    {"asset_get_index", F_AssetGetIndex, 1, 1},
    {"asset_get_type", F_AssetGetType, 1, 1},
};

// Pairs a search with the kind to report. A finder must return a negative number on a miss, since
// index 0 counts as found.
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
    // The first hit wins, so table order settles shared names: if an object and a sprite are both
    // called "door", the answer is 0, the object.
    for (const AssetFinder& finder : kFinders)
        if (finder.find(name) >= 0) return finder.type;
    return kAssetUnknown;
}

void Resource_RegisterFunctions() {
    // Read once here and passed to the room family, whose set of builtins depends on it.
    const bool newerFormat = Runner_Image().version2;
    Sprite_RegisterBuiltins();
    Sprite_InstallInstanceMarker();
    Background_RegisterBuiltins();
    Background_RegisterTextureBuiltins();
    Code_Function_AddAll(kSoundRows);
    Font_RegisterBuiltins();
    Script_RegisterBuiltins();
    Path_RegisterBuiltins();
    TimeLine_RegisterBuiltins();
    Object_RegisterFunctions();
    Room_RegisterBuiltins(newerFormat);
    Code_Function_AddAll(kAssetLookups);
}
