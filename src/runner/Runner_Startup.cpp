// The start-up steps of one pass, from the banner to the first room, and the preparation of the
// game's resources.
#include "runner/Runner_Startup.h"

#include <cstdio>
#include <ctime>

#include "actions/Function_Action.h"
#include "assets/Asset_Services.h"
#include "assets/BuiltinImages_Table.h"
#include "assets/Function_Vertex.h"
#include "assets/Background_Table.h"
#include "audio/Audio_Services.h"
#include "core/Code_Builtins.h"
#include "core/Code_Constant.h"
#include "core/Code_LinkInfo.h"
#include "core/Console.h"
#include "core/Debug_Console.h"
#include "core/Error_Runtime.h"
#include "core/Function_Math.h"
#include "core/Game_Globals.h"
#include "core/Math_State.h"
#include "core/MemoryManager.h"
#include "core/Object_Services.h"
#include "core/Options_Game.h"
#include "core/Options_Runner.h"
#include "core/Random_Crt.h"
#include "core/Script_Table.h"
#include "core/Stream_Memory.h"
#include "core/Thread_Lock.h"
#include "core/Timing_Clock.h"
#include "core/Variable_Globals.h"
#include "core/Variable_Names.h"
#include "data/DS_SecureMap.h"
#include "data/File_Manage.h"
#include "data/File_Temp.h"
#include "data/Function_Buffer.h"
#include "data/Function_Data_Structures.h"
#include "data/Function_File.h"
#include "data/Ini_File.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"
#include "image/Image_Data.h"
#include "input/IO_ErrorDialog.h"
#include "input/IO_EventText.h"
#include "input/IO_Services.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_List.h"
#include "instance/Instance_Physics.h"
#include "instance/Object_Resource.h"
#include "net/Net_Services.h"
#include "net/Net_Table.h"
#include "os/OS_Exit.h"
#include "os/OS_MessageBox.h"
#include "os/OS_Window.h"
#include "physics/Physics_Services.h"
#include "platform/Extension_Main.h"
#include "platform/Platform_Layer.h"
#include "platform/Platform_Services.h"
#include "render/Function_Shader.h"
#include "render/GR_Device.h"
#include "render/GR_Services.h"
#include "render/GR_Transform.h"
#include "room/Room_Run.h"
#include "room/Function_Tile.h"
#include "room/Room_Services.h"
#include "room/Room_Table.h"
#include "runner/Async_Requests.h"
#include "runner/Function_Game.h"
#include "runner/Function_Misc.h"
#include "runner/Function_Resource.h"
#include "runner/Game_Save.h"
#include "runner/Runner_CommandLine.h"
#include "runner/Runner_DebugHooks.h"
#include "runner/Runner_Loop.h"
#include "runner/Runner_LoopState.h"
#include "runner/Runner_OptionsIni.h"
#include "runner/Runner_ResourceObject.h"
#include "runner/Runner_StartupChunks.h"
#include "runner/Runner_StartupFiles.h"
#include "runner/Runner_PlatformHooks.h"
#include "runner/Runner_WindowHooks.h"
#include "runner/Variable_Lists.h"
#include "vm/VM_Services.h"

namespace {

// The banner prints these four as v1.0(999)[r32908].
constexpr int32_t kVersionMajor = 1;
constexpr int32_t kVersionMinor = 0;
constexpr int32_t kVersionBuild = 999;
constexpr int32_t kVersionRevision = 32908;

// ---- RunnerLoadGame: the image, "options.ini" and the debug file ----

// "options.ini" beside the game file: the runner's own file at a path the user gave, read as it
// is (the file layer's mapping is for the names scripts use, and is not set up yet).
void ReadOptionsFile(const std::string& gamePath) {
    // Everything up to the last slash is the folder: "/games/a/data.win" leads to
    // "/games/a/options.ini". A path without a slash names no folder, and no options are read.
    const size_t slash = gamePath.rfind('/');
    if (slash == std::string::npos) return;
    const std::string name = gamePath.substr(0, slash) + "/options.ini";
    dbg_printf("Checking if INIFile %s Exists\n", name.c_str());
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadWholeFile(name.c_str(), &size);
    if (!bytes) {
        dbg_printf("!!!!No INI File %s\n", name.c_str());
        return;
    }
    IniFile ini;
    // The length is passed along, so the text needs no terminator. The buffer is freed before the
    // keys are looked up, so the IniFile must hold its own copy of what it needs.
    ini.LoadFromString(std::string_view(reinterpret_cast<const char*>(bytes), size_t(size)));
    MemoryManager_Free(bytes);
    Runner_ReadOptionsIni(ini);
    IO_LoadVirtualButtons(ini);
}

// What start-up says when the game cannot run. The console has it once (its log files, and the
// terminal unless "-headless"); a person who can see a message box gets one, and a "-headless"
// run, whose console keeps quiet, says it on the error stream.
void ReportStartFailure(const std::string& text) {
    // Without "-headless" and without a way to show a box, nothing is said here; the console
    // output is the callers' business.
    if (g_Options.headless) std::fprintf(stderr, "%s\n", text.c_str());
    else if (OS_CanShowMessageBoxes()) GR_ShowMessage(text.c_str());
}

// The game cannot run: the process ends with code 1, or, for a game launched by another, the game
// ends and the runner returns to the game that launched it.
bool LoadFailed() {
    // Does not come back for a game started on its own. For a launched game the false result
    // unwinds start-up, and New_Room set to NEW_ROOM_END_GAME is what lets RunPass count the game
    // as ended and consider another pass.
    if (!Runner_ReturnGame) OS_Exit(1);
    New_Room = NEW_ROOM_END_GAME;
    return false;
}

// A chunk pass failed: the damage the pass found, else the runner's own words.
bool PassFailed() {
    // The image's failure text is empty when the pass gave no reason; only then is the general
    // sentence printed and shown.
    const std::string& failure = Runner_Image().failure;
    if (failure.empty()) out_printf("Failed to load the game\n");
    ReportStartFailure(failure.empty() ? "Failed to load the game" : failure);
    return LoadFailed();
}

// The game's path is known: it names the working folder, and "options.ini" is read beside it
// before the image.
void Located(const std::string& path) {
    // The path may differ from the one asked for, as when the user picked a file, so it is stored
    // before anything depends on it. The INI values reach g_Options here, ahead of the graphics
    // start-up.
    g_Options.gameFile = path;
    Variable_SetWorkingDirectory(path.c_str());
    ReadOptionsFile(path);
}

// No choice in the dialog becomes an empty path.
std::string AskForGameFile() { return Runner_AskForGameFile().value_or(""); }

// Gathers what the loader needs into a request, so that it can ask for a file and report the path
// found through the two callbacks.
bool LoadGame(const GameCodeLinkInfo* link) {
    GameLoadRequest request;
    request.link = link;
    request.path = g_Options.gameFile;
    request.exePath = Runner_GetExePath();
    request.inAWindow = g_Options.inAWindow;
    request.returnGame = Runner_ReturnGame;
    request.headless = g_Options.headless;
    request.askForGameFile = AskForGameFile;
    request.located = Located;
    if (RunnerLoadGame(request)) return true;
    ReportStartFailure(Runner_Image().failure);
    return LoadFailed();
}

// The file layer's folders once the header named the game; the game's own folder gets its
// flattened files unpacked before anything reads them.
void SetFileFolders() {
    // Runs more than once in a start-up, from InitVslFunctions and again after the header scan, so
    // each call in it has to bear repeating.
    LoadSave_SetBundleDirectory(Runner_GetGameDirectory());
    LoadSave_SetWorkingDirectory(Runner_GetGameDirectory());
    LoadSave_SetSavePrePend(Runner_GetSavePrePend());
    Runner_UnflattenAtNames(LoadSave_GetBundleDirectory());
}

// ---- Init Graphics ----

int32_t DisplayCode(uint32_t code, std::initializer_list<int32_t> values, int32_t unchanged) {
    // Codes count from 1: resolution code 3 picks 800 from the widths and 600 from the heights.
    // Code 0 and codes past the end give the "unchanged" value.
    return code >= 1 && code <= values.size() ? values.begin()[code - 1] : unchanged;
}

bool Runner_StartGraphics() {
    const GameOptions& options = Options();
    // The display is touched only when the game asks for it. Depth code 2, resolution code 4 and
    // frequency code 1 ask for 1024 by 768 at 32 bits and 60 Hz.
    if (options.bits & kOptionChangeDisplayMode) {
        const int32_t depth = DisplayCode(options.colourDepthCode, {16, 32}, 255);
        const int32_t width = DisplayCode(options.resolutionCode, {320, 640, 800, 1024, 1280, 1600}, -1);
        const int32_t height = DisplayCode(options.resolutionCode, {240, 480, 600, 768, 1024, 1200}, -1);
        const int32_t frequency = DisplayCode(options.frequencyCode, {60, 70, 85, 100, 120}, 255);
        GR_Display_SetMode(width, height, frequency, depth);
    }
    const GameHeader& header = Runner_Image().header;
    dbg_printf("GR_D3D_Init()\n");
    // The textures below need the device, so a failure returns before any of them is made.
    if (!GR_D3D_Init(int32_t(header.width), int32_t(header.height), header.infoFlags)) return false;
    dbg_printf("Background_InitTextures()\n");
    Background_InitTextures();
    dbg_printf("Sprite_InitTextures()\n");
    Sprite_InitTextures();
    dbg_printf("Font_InitTextures()\n");
    Font_InitTextures();
    return true;
}

// ---- preparation ----

struct PreparationStep {
    // The announcement goes to the debug console before the step runs, so the last one logged
    // names the step that was under way. A null failure text means a false result does not stop
    // the game, as with the rooms.
    const char* announce;
    bool (*run)();
    const char* failure;
};

// Gives -1 while there is no current room.
int32_t CurrentRoomSpeed() { return Room_Current() ? Room_Current()->speed : -1; }

// Sets up both sound systems. Audio_PrepareSounds runs even when Sound_PrepareAll failed, but only
// the latter's result decides whether the step succeeded.
bool PrepareSounds() {
    Sound_InitHardware();
    Audio_SetRoomSpeedQuery(CurrentRoomSpeed);
    const bool prepared = Sound_PrepareAll();
    Audio_PrepareSounds();
    return prepared;
}

// Steps run from top to bottom, and a failing one keeps those below it from running. The game's
// constants are thus defined before the scripts and actions are compiled.
const PreparationStep kPreparation[] = {
    {"Extension_Prepare() \n", Extension_Prepare, "Failed to prepare extension packages."},
    {"Code_Constant_Prepare() \n", Code_Constant_Prepare, "Failed to define the constants."},
    {"Script_Prepare() \n", Script_Prepare, "Failed to compile the scripts."},
    {"TimeLine_Prepare() \n", TimeLine_PrepareAll, "Failed to compile the actions in the time lines."},
    {"Object_Prepare() \n", Object_Prepare, "Failed to compile the actions in the objects."},
    {"Room_Prepare() \n", Room_Prepare, nullptr},
    {"Sound_Prepare() \n", PrepareSounds, "Failed to prepare the sounds."},
};

// ---- the builtin families ----

struct BuiltinFamily {
    // Slots a family does not fill are null and are skipped. Four is the limit, which "Shaders.."
    // uses up; a fifth registrar needs a larger array.
    const char* label;
    void (*registrars[4])();
};

const BuiltinFamily kFamilies[] = {
    {"HighScore..", {Score_Load}},
    {"Game..", {Game_RegisterBuiltins}},
    {"Math..", {Math_RegisterBuiltins}},
    {"Graphic..", {Graphics_RegisterBuiltins, Tile_InitFunctions}},
    {"Action..", {Action_RegisterBuiltins}},
    {"File..", {File_RegisterFunctions}},
    {"Resource..", {Resource_RegisterFunctions}},
    {"Interaction..", {Interaction_RegisterBuiltins}},
    {"3D..", {D3D_RegisterBuiltins}},
    {"Particle..", {Particle_RegisterBuiltins}},
    {"Misc..", {Misc_RegisterBuiltins}},
    {"DS..", {DS_RegisterFunctions}},
    {"Sound..", {Audio_RegisterFunctions}},
    {"Physics..", {Physics_RegisterFunctions}},
    {"Gamepad..", {Gamepad_RegisterBuiltins}},
    {"Buffers..", {Buffer_RegisterFunctions, VertexBuffer_RegisterBuiltins}},
    {"Networking..", {InitNetworkingFunctions}},
    {"Shaders..", {Shader_RegisterBuiltins, VertexFormat_RegisterBuiltins, InitSteamFunctions, InitPushFunctions}},
    {"Tarrow..", {InitTarrowFunctions, InitWin8Functions, Layer_InitFunctions}},
};

int32_t FrameCounter() { return g_Loop.frameCounter; }

// False for an unknown background, with width and height left as they were.
bool BackgroundSize(int32_t index, int32_t& width, int32_t& height) {
    const CBackground* background = Background_Get(index);
    if (!background) return false;
    width = background->GetWidth();
    height = background->GetHeight();
    return true;
}

// Only hands the request over. RunPass acts on a game change after the running game has ended and
// its modules are shut down.
void RequestLaunch(const std::string& game, const std::string& returnTo, const std::string& savePrefix) {
    Runner_SetLaunchRequest({game, returnTo, savePrefix});
}

}  // namespace

// The header scan knows the format before any family registers: several register by it, and
// some read the save area as they register (the achievement cache), so its folders are set first.
void InitVslFunctions() {
    SetFileFolders();
    Layers_InUse = Runner_Image().version2;
    for (const BuiltinFamily& family : kFamilies) {
        dbg_printf("%s", family.label);
        for (void (*registrar)() : family.registrars)
            if (registrar) registrar();
    }
    dbg_printf("Fini\n");
}

namespace {

// Skeleton sprites reach their instances' skeleton state, frame and pose event through these.
void InstallSkeletonHooks() {
    // None of these lambdas captures anything; they work on the instance they are given or on
    // globals.
    SkeletonHooks hooks;
    hooks.instanceSkeleton = [](CInstance* instance) { return instance->GetSkeleton(); };
    hooks.setImageIndex = [](CInstance* instance, double index) { instance->image_index = float(index); };
    hooks.performPoseEvent = [](CInstance* instance) { Event_Perform(instance, instance, ev_other, 58); };
    // Without a current room the result is false and the caller's speed stays untouched.
    hooks.roomSpeed = [](double& speed) {
        if (World_Current) speed = World_Current->speed;
        return World_Current != nullptr;
    };
    Skeleton_InstallHooks(hooks);
}

}  // namespace

// Runs at the start of every pass, after the command line and before Runner_StartUp. It fills the
// hooks through which lower modules reach higher ones, and then puts back the state a previous
// game in the same process may have left. Anything a game changes that must not leak into the next
// one needs its reset on this path or in the shutdown.
bool Runner_InitTables() {
    ErrorServices errors{};
    errors.describeEvent = Event_Describe;
    errors.showDialog = ErrorDialog_Show;
    errors.clearInput = IO_Clear;
    errors.debuggerConnected = Debug_IsConnected;
    errors.debuggerShow = Debug_ShowError;
    errors.objectName = Object_GetName;
    errors.timelineName = TimeLine_Name;
    // Installed first, so that errors raised by the later steps already find their services.
    ErrorServices_Install(errors);
    Runner_InstallDebugHooks();
    Grid_SetRectangleTest([](CInstance* instance, double x1, double y1, double x2, double y2) {
        return instance->CollisionRectangle(x1, y1, x2, y2, true);
    });
    Runner_InstallWindowHooks();
    InstallSkeletonHooks();
    Runner_InstallPlatformHooks();
    Instance_InstallPhysicsHooks(Run_PhysicsPathPass);
    Network_InstallLoadMapHooks({Async_LoadMap, Async_SetLoadMap});
    Action_InstallGameServices({GameSave_ToFile, GameLoad_QueueFile});
    GR_Device_SetFrameRateSource(Run_TargetSpeed);
    Platform_InstallRunnerServices({Runner_SetReleaseMode, Runner_Restarted, RequestLaunch});
    VM_SetExtensionCall(Extension_Call);
    DS_SetMachineIdSource(Platform_GetMachineId);
    ObjectServices objects{};
    objects.findGlobalSlot = Code_Variable_FindGlobalSlot;
    objects.findInstanceSlot = Code_Variable_FindInstanceSlot;
    objects.findGlobalName = Code_Variable_FindGlobalName;
    objects.compareEpsilon = Math_GetEpsilon;
    ObjectServices_Install(objects);
    MemLog_SetContextSources(Code_CurrentBuiltinName, nullptr);
    CStream_SetFileReader(File_ReadFound);
    BuiltinImages_Register(BuiltinImages_Embedded());
    Timing_Init();
    IO_ClearPointerBlock();
    File_InitTempDirectory();
    GR_Draw_InitCirclePrecision();
    Code_Constant_Init();
    Platform_RegisterConstants();
    GR_Window_ResetState();
    Particle_FreeAll();
    Game_ResetGlobals();
    GR_ResetApplicationSurface();
    Variable_BuiltIn_Init();
    // RunPass enters its frame loop only when this has become true, so a start-up that fails early
    // runs no frame and goes straight to the shutdown.
    Run_Running = false;
    Run_DebuggerWait = false;
    Run_AutomaticDraw = true;
    g_Loop.frameCounter = 0;
    Path_ClearList();
    Score_Reset();
    InstanceLists_Reset();
    Camera_InitFunctions();
    // The room drawing reads the frame count through this function, not from the loop state
    // itself.
    RoomDraw_Install({FrameCounter});
    RoomServices rooms;
    rooms.backgroundSize = BackgroundSize;
    Room_SetServices(rooms);
    Runner_ProcessMessages();
    return true;
}

// Goes from the banner to the first room in an order the steps depend on: image, header, window,
// graphics, input, VM, then the game's own data. RunPass ignores the result; after a failure it is
// Run_Running and New_Room that steer the rest of the pass.
bool Runner_StartUp(const GameCodeLinkInfo* link) {
    dbg_printf("\n***************************************\n*     Tarrow Games Runner v%d.%d(%d)[r%d]    *\n"
               "***************************************\t \n",
               kVersionMajor, kVersionMinor, kVersionBuild, kVersionRevision);
    // Comes before loading, so that code which asks whether it is on the main thread gets the
    // right answer from here on.
    Thread_MarkMainThread();
    if (!LoadGame(link)) return false;
    // Whole seconds since 1970, taken once the image is loaded.
    g_RunnerGlobals.startTime = int64_t(std::time(nullptr));

    dbg_printf("Get Resolution\n");
    // The owners have to be known before the scan below hands them their chunks.
    Runner_RegisterChunkOwners();
    if (!Runner_ScanGameHeader()) return PassFailed();
    // Again for an image without a header chunk, whose scan registered nothing.
    SetFileFolders();

    const GameHeader& header = Runner_Image().header;
    dbg_printf("Create Window\n");
    OS_Window_InitEvents();
    // The window takes the size from the header, so it cannot be made before the scan; the
    // graphics device in turn needs the window.
    GR_Window_Create(int32_t(header.width), int32_t(header.height));
    dbg_printf("Init Graphics\n");
    if (!Runner_StartGraphics()) return LoadFailed();
    dbg_printf("IO Init\n");
    IO_Init();
    dbg_printf("Process Messages\n");
    Runner_ProcessMessages();
    dbg_printf("Splash!\n");
    dbg_printf("Start Frame\n");
    // The frame is opened before the particle shapes are made.
    GR_D3D_BeginFrame();
    dbg_printf("Part Create Textures\n");
    Particle_InitShapes();
    dbg_printf("Debug Init Remote Interface\n");
    Debug_InitRemoteInterface();
    dbg_printf("VM Init\n");
    VM_Init();
    // The switch comes from the command line or "options.ini", both read by now.
    if (g_Options.installPhysicsAssertHandler) Physics_InstallAssertHandler();
    Physics_StartHook();
    // These four lines are only log output; no step stands behind the three forms.
    dbg_printf("Create Score Form\n");
    dbg_printf("Create Load Form\n");
    dbg_printf("Create Error Form\n");
    dbg_printf("Do The Work\n");
    return PrepareGame();
}

// Loads and prepares the game's data, then starts it. It relies on the window, graphics and VM
// that Runner_StartUp has set up.
bool PrepareGame() {
    // A fixed seed makes the C library's generator give the same sequence at every start.
    CRT_SRand(kCrtSeed);
    if (!LoadGameData()) return PassFailed();
    // Waits for LoadGameData, because the object is built from the names of the loaded resources.
    Runner_CreateResourceObject();
    GR_Window_SetColour(Options().windowColour);
    Variable_ResetFlags();
    dbg_printf("PrepareGame()\n");
    // Runner_PrepareResources has already reported the failing step, so this goes to LoadFailed;
    // PassFailed would show a second message.
    if (!Runner_PrepareResources()) return LoadFailed();
    dbg_printf("Run_Start\n");
    // Last, since the first room may use any resource prepared above.
    Run_Start();
    return true;
}

// Runs the preparation table and stops at the first step that fails with a text of its own, after
// reporting it.
bool Runner_PrepareResources() {
    for (const PreparationStep& step : kPreparation) {
        dbg_printf("%s", step.announce);
        // The step runs first in this test, so one without a failure text is still carried out and
        // only its result is ignored.
        if (step.run() || !step.failure) continue;
        out_printf("%s\n", step.failure);
        ReportStartFailure(step.failure);
        return false;
    }
    dbg_printf("InitGraphics() \n");
    dbg_printf("Finished PrepareGame() \n");
    return true;
}
