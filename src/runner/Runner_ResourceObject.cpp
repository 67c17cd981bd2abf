/*
 * Describes each kind of game resource to the script support as three functions: how many there
 * are, whether an index exists, and its name. The support code is given the whole table first and
 * then builds the object from it, so a new kind of resource needs only a row here.
 */
#include "runner/Runner_ResourceObject.h"

#include "assets/Background_Table.h"
#include "assets/Font_Table.h"
#include "assets/Sprite_Table.h"
#include "audio/Audio_Sound.h"
#include "audio/Audio_Voice.h"
#include "audio/Sound_Resources.h"
#include "core/Object_Base.h"
#include "core/Script_Table.h"
#include "instance/Object_Resource.h"
#include "render/GR_Shader.h"
#include "room/Room_Path.h"
#include "room/Room_Table.h"
#include "room/Room_TimeLine.h"
#include "script/JS_CompilerSupport.h"

namespace {

int32_t ObjectCount() { return Object_Count(); }
// Shaders keep their name in a field, so this adapts them to the table; an unknown index gives
// null.
const char* ShaderName(int32_t index) {
    const Shader* shader = Shader_Get(index);
    return shader ? shader->name : nullptr;
}

// In the order the object takes them: a later family's name overwrites an earlier one's.
constexpr JS_ResourceFamily kFamilies[] = {
    {ObjectCount, Object_Exists, Object_GetName},
    {Sprite_Count, Sprite_IsValid, Sprite_GetName},
    {Sound_Count, Sound_Exists, Sound_GetName},
    {Audio_GetSoundCount, Audio_Exists, Audio_GetName},
    {Background_Count, Background_IsValid, Background_GetName},
    {Path_Number, Path_Exists, Path_Name},
    {Font_Count, Font_IsValid, Font_GetName},
    {TimeLine_Number, TimeLine_Exists, TimeLine_Name},
    {Script_Count, Script_Exists, Script_GetName},
    {Room_Number, Room_Exists, Room_Name},
    {Shader_Count, Shader_Exists, ShaderName},
};

}  // namespace

// Does nothing while the object model is off. The families have to be set before the object is
// built.
void Runner_CreateResourceObject() {
    if (!ObjectModel_IsOn()) return;
    JS_SetResourceFamilies(kFamilies);
    JS_CreateResourceObject();
}
