// The shut-down of one pass, the relaunch for a launched game, and the small process-wide services
// (game folder, save prefix, program path, message pump, captions).
#include <unistd.h>

#include <cstdio>

#include "assets/Asset_Services.h"
#include "assets/Function_Vertex.h"
#include "audio/Audio_Services.h"
#include "core/Code_Builtins.h"
#include "core/Code_Constant.h"
#include "core/Code_Support.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Game_Globals.h"
#include "core/Object_Base.h"
#include "core/Options_Runner.h"
#include "core/Profiler_Core.h"
#include "core/Script_Table.h"
#include "core/Variable_BuiltIn.h"
#include "data/File_Binary.h"
#include "data/Function_Data_Structures.h"
#include "data/File_Temp.h"
#include "image/Image_Data.h"
#include "input/IO_Services.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "instance/Object_Resource.h"
#include "net/DebugOverlay_Markers.h"
#include "net/Net_Services.h"
#include "os/OS_Clipboard.h"
#include "os/OS_Files.h"
#include "os/OS_Window.h"
#include "platform/Platform_Services.h"
#include "render/GR_Services.h"
#include "room/Room_Services.h"
#include "room/Room_Table.h"
#include "runner/Runner_Loop.h"
#include "runner/Runner_LoopState.h"
#include "runner/Runner_Startup.h"
#include "script/JS_Standard.h"

namespace {

// What lives from one pass to the next: the command line the next pass parses, the launch
// request and the save prefix it carries, and the restarted flag.
struct PassState {
    std::string commandLine;
    LaunchRequest launch;
    bool restarted = true;
    std::string gameDirectory;  // caches, rebuilt on first use in each pass
    std::string savePrePend;
    std::string exePath;
};
PassState g_pass;

// A relaunched command line may hold at most this many bytes.
constexpr size_t kMaxCommandLine = 4096;

// A path goes into the command line between double quotes, which the tokenizer cannot escape: a
// path holding one cannot be passed on.
bool Quotable(const std::string& path) { return path.find('"') == std::string::npos; }

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The next pass's command line: the program, then the options. None when a path cannot be
// quoted or the line is too long, with a console line saying so.
bool MakeRelaunchLine(const std::string& game, const std::string& returnPath, std::string& line) {
    const std::string& program = Runner_GetExePath();
    if (!Quotable(program) || !Quotable(game) || !Quotable(returnPath)) {
        out_printf("Cannot launch %s: a path holds a double quote\n", game.c_str());
        return false;
    }
    line = Quoted(program) + " -game " + Quoted(game);
    if (!returnPath.empty()) line += " -exit " + Quoted(returnPath);
    if (line.size() > kMaxCommandLine) {
        out_printf("Cannot launch %s: the command line would be longer than %d bytes\n", game.c_str(),
                   int32_t(kMaxCommandLine));
        return false;
    }
    return true;
}

// The save folder's name: the display name, or, for one that cannot name a folder (empty, "." or
// "..", too long, holding a separator), a name made from the game's id, said on the console. The
// working folder never stands in for the save area.
std::string SaveFolderName(const GameHeader& header) {
    if (OS_IsUsableFolderName(header.displayName)) return header.displayName;
    char derived[32];
    std::snprintf(derived, sizeof derived, "game-%08x", header.gameId);
    out_printf("The game's name \"%s\" cannot name a save folder: its saves go to \"%s\"\n",
               header.displayName.c_str(), derived);
    return derived;
}

}  // namespace

// ---- shut-down ----

void Runner_ShutdownModules() {
    IO_CloseRecording();
    Sound_Shutdown();
    g_Profiler.Finish();
}

void Runner_ShutdownAll() {
    Platform_Shutdown();
    Network_Shutdown();
    Steam_Shutdown();
    Score_Save();
    Code_Constant_Free();
    Code_Function_Free();
    MotionGrid_FreeAll();
    Run_ResetRooms();
    Room_FreeAll();
    Instance_FreeAll();
    VertexFormat_FreeAll();
    Object_FreeAll();
    Particle_Shutdown();
    D3D_ResetState();
    Sprite_FreeAll();
    Sprite_ShutdownHook();
    File_DeleteTempDirectory();
    VertexBuffer_FreeAll();
    GR_Display_PrintFrameRates();
    OS_Clipboard_Shutdown();
    Background_FreeNames();
    GR_Texture_FreeAll();
    Script_Free();
    Variable_BuiltIn_Free();
    Font_Reset();
    GR_Text_Shutdown();
    VertexFormat_FreeTable();
    File_CloseAll();
    TimeLine_FreeAll();
    Path_FreeAll();
    Runner_FreeGameImage();
    Sound_FreeAll();
    g_Profiler.Free();
    GR_D3D_Shutdown();
    if (GR_Window_Exists()) GR_Window_Destroy();
    OS_Window_Shutdown();
    DebugOverlay_PrintRates();
}

bool Runner_RelaunchForGameChange() {
    if (!g_pass.launch.gamePath.empty()) {
        std::string line;
        const bool made = MakeRelaunchLine(g_pass.launch.gamePath, g_pass.launch.returnPath, line);
        const bool returns = !g_pass.launch.returnPath.empty();
        const std::string prefix = g_pass.launch.savePrefix;
        g_pass.launch = LaunchRequest{};
        if (!made) return false;
        if (returns) {
            std::printf("%s\n", line.c_str());
            Runner_ReturnGame = true;
        }
        g_pass.commandLine = line;
        g_pass.savePrePend = prefix;
        return true;
    }
    if (g_Options.returnPath.empty()) return false;
    std::string line;
    const bool made = MakeRelaunchLine(g_Options.returnPath, "", line);
    g_Options.returnPath.clear();
    Runner_ReturnGame = false;
    if (!made) return false;
    Runtime_Error_Reset();
    g_pass.commandLine = line;
    g_pass.savePrePend.clear();
    return true;
}

void Runner_FreeStartupStrings() {
    Game_FreeCaptions();
    g_Options.gameFile.clear();
    g_pass.gameDirectory.clear();
    g_RunnerGlobals.gameId = 0;
    GR_ResetApplicationSurface();
    // The script objects hang off the global object and the model's roots: once both are gone,
    // one last collection frees them.
    const bool model = ObjectModel_IsOn();
    if (model) JS_ResetState();
    if (GlobalVariableObject) QxObjectBase_Release(GlobalVariableObject);
    GlobalVariableObject = nullptr;
    if (model) QxObjectBase_CollectGarbage();
    QxObjectBase_FreeRecycled();
}

// ---- process-wide services ----

const std::string& Runner_GetGameDirectory() {
    if (g_pass.gameDirectory.empty() && !g_Options.gameFile.empty()) {
        const std::string& file = g_Options.gameFile;
        const size_t slash = file.rfind('/');
        g_pass.gameDirectory = slash == std::string::npos ? "./" : file.substr(0, slash + 1);
    }
    return g_pass.gameDirectory;
}

// The folder itself is made by the file layer when the game first writes a file, so a game that
// never saves (or an image too damaged to run) leaves nothing behind.
const std::string& Runner_GetSavePrePend() {
    const GameHeader& header = Runner_Image().header;
    if (!g_pass.savePrePend.empty() || header.offset == 0) return g_pass.savePrePend;
    const bool roaming = (header.infoFlags & kInfoRoamingSaves) != 0;
    g_pass.savePrePend = OS_SaveFolder(SaveFolderName(header), roaming);
    if (g_pass.savePrePend.empty()) {
        out_printf("No home folder is known: the game cannot save\n");
    } else {
        dbg_printf("SavePrePend = %s\n", g_pass.savePrePend.c_str());
    }
    return g_pass.savePrePend;
}

const std::string& Runner_GetExePath() {
    if (g_pass.exePath.empty()) {
        char path[4096];
        const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
        if (length > 0) g_pass.exePath.assign(path, size_t(length));
    }
    return g_pass.exePath;
}

void Runner_SetLaunchRequest(const LaunchRequest& request) { g_pass.launch = request; }
bool Runner_LaunchPending() { return !g_pass.launch.gamePath.empty(); }

const std::string& Runner_CommandLine() { return g_pass.commandLine; }
void Runner_SetCommandLine(const std::string& line) { g_pass.commandLine = line; }
bool Runner_Restarted() { return g_pass.restarted; }
void Runner_ClearRestarted() { g_pass.restarted = false; }

void Runner_SetReleaseMode(bool checked) {
    DS_SetGridAccessors(checked);
    VertexBuffer_SelectVariants(checked);
}

void Runner_ResetPassState() { g_pass = PassState{}; }
