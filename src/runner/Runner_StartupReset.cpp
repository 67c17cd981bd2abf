// Every module back to its state before a pass: between the passes of the relaunch loop and, with
// the process-wide settings too, between tests. Owners of objects let go of them before the object
// base is reset.
#include "assets/Asset_Services.h"
#include "audio/Sound_Hardware.h"
#include "collision/Motion_Move.h"
#include "core/Code_Builtins.h"
#include "core/Code_Constant.h"
#include "core/Code_Support.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Game_Globals.h"
#include "core/Image_Counts.h"
#include "core/Math_State.h"
#include "core/MemoryManager.h"
#include "core/Object_Base.h"
#include "core/Object_Services.h"
#include "core/Object_VariableList.h"
#include "core/Options_Game.h"
#include "core/Options_Runner.h"
#include "core/Profiler_Core.h"
#include "core/Random_Crt.h"
#include "core/Random_Well512.h"
#include "core/Script_Table.h"
#include "core/Timing_Clock.h"
#include "core/Value_Script.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Globals.h"
#include "core/Variable_Names.h"
#include "data/Buffer_Async.h"
#include "data/Buffer_Table.h"
#include "data/DS_Pool.h"
#include "data/Function_File.h"
#include "data/Ini_Open.h"
#include "data/LoadSave_Paths.h"
#include "image/Code_Chunks.h"
#include "image/Image_Data.h"
#include "image/Image_LanguageChunk.h"
#include "input/IO_Services.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Collision.h"
#include "instance/Instance_IdMap.h"
#include "instance/Instance_List.h"
#include "instance/Object_Resource.h"
#include "instance/Variable_Access.h"
#include "net/Net_Table.h"
#include "physics/Physics_Services.h"
#include "platform/Platform_Services.h"
#include "render/GR_Services.h"
#include "room/Command_Instance.h"
#include "room/Command_Room.h"
#include "room/Layer_Room.h"
#include "room/Room_Services.h"
#include "room/Room_Table.h"
#include "runner/Async_Requests.h"
#include "runner/Date_Time.h"
#include "runner/Event_Stages.h"
#include "runner/Runner_Loop.h"
#include "runner/Runner_Startup.h"
#include "script/JS_Scope.h"

// Works from the running game down to the base services: loop and rooms, instances and objects,
// code and image, the globals object, data structures, then the object base and the remaining
// modules. Steps are placed by what still refers to what, so a new module's reset belongs before
// the reset of anything it still holds.
void Runner_ResetForRelaunch() {
    // Runner_RelaunchForGameChange sets this flag for the coming pass. The copy carries it over
    // the resets below, which would otherwise be free to clear it.
    const bool returnGame = Runner_ReturnGame;
    Runner_LoopReset();
    Command_RoomReset();
    ImageCounts_Reset();
    Collision_ResetState();
    Motion_ResetState();
    Path_FreeAll();
    MotionGrid_FreeAll();
    TimeLine_FreeAll();
    Runner_ReturnGame = returnGame;
    // Rooms go before instances, and instances before the objects they are made from, the same
    // order as in Runner_ShutdownAll.
    Room_FreeAll();
    Layer_ResetState();
    Camera_ResetState();
    Instance_FreeAll();
    InstanceLists_Reset();
    Object_FreeAll();
    Event_ResetState();
    Event_ResetStages();
    Platform_Reset();
    ExternalFunctions_Reset();
    Network_Reset();
    Physics_Reset();
    Script_Free();
    Code_ResetState();
    Code_Constant_Free();
    Code_Function_Free();
    Runtime_Error_Reset();
    Command_InstanceReset();
    Runner_FreeGameImage();
    // From here the loader has no chunk readers, services or name resolver until
    // Runner_RegisterChunkOwners runs again.
    Runner_ResetChunkHandlers();
    Runner_SetImageServices({});
    Code_SetNameResolver(nullptr);
    Code_Chunks_Reset();
    Code_Variable_FreeTables();
    Variable_BuiltIn_Free();
    Variable_FreeFlags();
    Variable_ResetAccess();
    Game_FreeCaptions();
    g_Profiler.Free();
    // Runner_FreeStartupStrings may already have released the object and left null here, hence the
    // test.
    if (GlobalVariableObject) QxObjectBase_Release(GlobalVariableObject);
    // CreateGlobals returns early when this pointer is set, so a stale one would leave the next
    // pass using a released object.
    GlobalVariableObject = nullptr;
    File_ResetState();
    Async_Reset();
    BufferAsync_Reset();
    DS_ResetState();
    Buffer_Reset();
    Ini_Reset();
    // Has to stay below the release of the globals object, which still needs the object base as
    // the pass left it.
    ObjectBase_ResetState();
    VariableList_ResetState();
    Value_ResetState();
    LoadSave_Reset();
    Random_Reset();
    Math_Reset();
    Date_ResetState();
    JS_ScopeChain_Reset();
    ObjectServices_Reset();
    Option_Reset();
    Language_Reset();
    // 1 is the seed the C standard gives rand() before any srand call, so the sequence does not
    // depend on how many numbers the last pass drew.
    CRT_SRand(1);
    Sprite_FreeAll();
    Sound_ResetState();
    IO_ResetState();
    Dialog_Reset();
    DialogRequest_Reset();
    Splash_Reset();
    D3D_ResetState();
    GR_ResetState();
    Timing_Reset();
}

// The pass's modules are reset first, while the options, console and memory manager they may use
// are still in place. The command line, launch request and save prefix are not touched;
// Runner_ResetPassState clears those.
void Runner_ResetModules() {
    Runner_ResetForRelaunch();
    Runner_ResetOptions();
    Console_Reset();
    MemoryManager_Reset();
}
