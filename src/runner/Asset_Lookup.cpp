/*
 * Resolves a name by asking each resource kind's finder in turn and then the constants, so a name
 * shared by two kinds gives the index of the earlier kind.
 */
#include "runner/Asset_Lookup.h"

#include "assets/Asset_Services.h"
#include "audio/Audio_Services.h"
#include "core/Code_Constant.h"
#include "core/Script_Table.h"
#include "instance/Object_Resource.h"
#include "render/GR_Services.h"
#include "room/Room_Services.h"
#include "room/Room_Table.h"

bool Code_Constant_LookupAsset(const char* name, ScriptValue& out) {
    out.FreePayload();
    out = ScriptValue::FromReal(-1.0);
    if (!name) return false;
    int32_t (*const kinds[])(const char*) = {
        Sprite_FindByName, Sound_FindByName,     Object_Find,           Audio_FindSoundByName,
        Background_FindByName, Path_Find, Font_FindByName,      TimeLine_Find,
        Script_Find,           Room_Find, Shader_FindByName,
    };
    for (int32_t (*find)(const char*) : kinds) {
        const int32_t index = find(name);
        if (index < 0) continue;
        // The value is already a real from the -1 set above, so only its number changes; index 0
        // counts as found.
        out.real = index;
        return true;
    }
    const ScriptValue* constant = Code_Constant_FindExact(name);
    if (!constant) return false;
    out.Assign(*constant);
    return true;
}
