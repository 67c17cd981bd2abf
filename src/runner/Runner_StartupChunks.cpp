/*
 * Hands the image loader what it needs to call back into the other modules: a reader for each
 * chunk tag, a set of service functions and a resolver for names. Registration itself reads
 * nothing; the work happens when the loader calls back. The header chunk has to be read before the
 * objects, because the object reader takes its version from the stored header.
 * Runner_ResetForRelaunch takes the handlers, services and resolver away again, so each pass
 * registers them anew before it reads an image.
 */
#include "runner/Runner_StartupChunks.h"

#include <algorithm>

#include "assets/Asset_Services.h"
#include "assets/Sprite_Table.h"
#include "audio/Audio_Chunks.h"
#include "core/Code_Builtins.h"
#include "core/Game_Globals.h"
#include "core/Object_Base.h"
#include "core/Timing_Clock.h"
#include "core/Variable_Names.h"
#include "image/Code_Chunks.h"
#include "image/Image_Data.h"
#include "image/Image_Reader.h"
#include "instance/Object_Resource.h"
#include "platform/Extension_Main.h"
#include "render/GR_Shader.h"
#include "render/GR_Texture.h"
#include "room/Room_Path.h"
#include "room/Room_Table.h"
#include "room/Room_TimeLine.h"
#include "runner/Runner_Startup.h"
#include "script/JS_Global.h"

namespace {

// The header also seeds the rooms' order and instance ids, the game id and the game-speed timer.
void ReadHeader(ImageReader& body) {
    Runner_LoadGEN8(body);
    // After a failed read the header is not used to seed anything: rooms, ids and timer stay as
    // they were, and the failure remains in the reader.
    if (!body.Ok()) return;
    const GameHeader& header = Runner_Image().header;
    Room_LoadOrder(header.roomOrder);
    Room_SetNextInstanceId(int32_t(header.lastInstanceId));
    Room_SetNextTileId(int32_t(header.lastTileId));
    g_RunnerGlobals.gameId = int32_t(header.gameId);
    // A header without a game speed passes 0, whatever its gameSpeed field holds.
    g_GameTimer.SetRate(header.hasGameSpeed ? header.gameSpeed : 0);
}

void ReadObjects(ImageReader& body) { Object_Load(body, Runner_Image().header.version); }

// Names of the game's code resolve through the variable tables and the builtin registry.
class RunnerNames final : public CodeNameResolver {
public:
    void AllocVariableTables(int32_t globalCount, int32_t instanceCount) override {
        Code_Variable_AllocTables(globalCount, instanceCount);
    }
    int32_t DefineVariable(const char* name, int32_t scope, int32_t slot) override {
        return Code_Variable_Define(name, scope, slot);
    }
    int32_t FindOrAddVariable(const char* name) override { return Code_Variable_FindOrAdd(name); }
    int32_t FindFunction(const char* name) override {
        int32_t id = FUNCTION_ID_NONE;
        // The call's own result is not looked at; a name that leaves the id untouched comes back
        // as FUNCTION_ID_NONE.
        Code_Function_Find(name, id);
        return id;
    }
    void LoadLocalScopes(ImageReader tables) override {
        const ImageReader image = tables.Whole();
        Code_Variable_LoadScopes(tables.Bytes(), tables.Size(), image.Bytes(), image.ImageSize());
    }
};
// Registered by address, so it has static storage and outlives Runner_RegisterChunkOwners.
RunnerNames g_names;

void CreateGlobals(int32_t globalCount, int32_t instanceCount) {
    // An existing globals object is kept with its contents, so a second call within a pass changes
    // nothing.
    if (GlobalVariableObject) return;
    // The larger count is used: 40 and 12 give 40.
    GlobalVariableObject = QxObjectBase_Create(std::max(globalCount, instanceCount), VALUE_UNSET, true);
    // The global-variable object is also the script global object: the standard objects go on it.
    if (ObjectModel_IsOn()) JS_InitBuiltinObjects();
}

}  // namespace

void Runner_RegisterChunkOwners() {
    for (const char* tag : {"GEN7", "GEN8", "GENL"}) Runner_SetChunkHandler(tag, {ReadHeader, nullptr});
    Runner_SetChunkHandler("EXTN", {Extension_Load, Extension_Free});
    Runner_SetChunkHandler("OBJT", {ReadObjects, Object_InitMap});
    Runner_SetChunkHandler("ROOM", {Room_Load, Room_Init});
    Audio_RegisterChunkReaders();
    Background_RegisterChunkReader();
    Font_RegisterServices();
    Sprite_RegisterChunkReader();
    Shader_RegisterChunkReader();
    Path_RegisterChunkReader();
    TimeLine_RegisterChunkReader();
    RunnerImageServices services;
    services.initVslFunctions = InitVslFunctions;
    services.createGlobals = CreateGlobals;
    services.createTexture = GR_Texture_CreateFromPNG;
    Runner_SetImageServices(services);
    Code_SetNameResolver(&g_names);
}
