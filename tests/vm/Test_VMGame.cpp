/*
 * Builds a small bytecode game as an image in memory, loads it through the runner's loader and
 * frees it again. Game writes the header, scripts, code and strings; LoadGame hands those bytes to
 * the loader through the caller's link, then initialises the interpreter, processes the chunks and
 * prepares the scripts. The link points into the image, so both must outlive the load. FreeGame
 * has to run before the next game, because the globals object is shared state that an earlier game
 * would otherwise pass on.
 */
#include "vm/Test_VMGame.h"

#include <algorithm>
#include <optional>

#include "core/Code_Builtins.h"
#include "core/Code_Support.h"
#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "core/Script_Table.h"
#include "core/Variable_Globals.h"
#include "core/Variable_Names.h"
#include "image/Image_Data.h"
#include "runner/Runner_StartupChunks.h"
#include "vm/VM_Services.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_ChunksCode.h"

namespace vmtest {

namespace {

// One object holds the slots of both counts, so the larger sizes it; an existing object is kept.
void CreateGlobals(int32_t globals, int32_t instances) {
    if (!GlobalVariableObject) GlobalVariableObject = QxObjectBase_Create(std::max(globals, instances), VALUE_UNSET, true);
}

}  // namespace

std::vector<uint8_t> Game(const std::vector<qxwriter::AssemblyUnit>& units, uint32_t version) {
    qxwriter::ImageWriter w;
    qxwriter::HeaderInfo h;
    h.version = uint8_t(version);
    h.displayName = "Bytecode";
    h.roomOrder = {0};
    qxwriter::AddHeaderChunk(w, h);
    // Scripts come before the code, whose calls name them.
    std::vector<std::optional<qxwriter::ScriptInfo>> scripts;
    // Unit 0 gets no script: units main and scr give one script, scr, with code index 1.
    for (size_t k = 1; k < units.size(); ++k) scripts.push_back(qxwriter::ScriptInfo{units[k].name, uint32_t(k), {}});
    qxwriter::AddScriptChunk(w, scripts);
    qxwriter::AddAssembledCode(w, units, version);
    w.AddStringChunk();
    return w.Build();
}

bool LoadGame(const std::vector<uint8_t>& image, GameCodeLinkInfo& link, void (*builtins)(),
              const std::vector<uint8_t>& debugInfo) {
    Runner_RegisterChunkOwners();
    RunnerImageServices services;
    services.initVslFunctions = builtins;
    services.createGlobals = CreateGlobals;
    Runner_SetImageServices(services);
    Runtime_Error_Reset();
    link = GameCodeLinkInfo{};
    link.image = image.data();
    link.imageSize = uint32_t(image.size());
    GameLoadRequest request;
    request.link = &link;
    if (!RunnerLoadGame(request) || !Runner_ScanGameHeader()) return false;
    if (!debugInfo.empty()) Runner_LoadDebugInfo(debugInfo);
    VM_Init();
    if (!Runner_ProcessChunks()) return false;
    Runtime_Error_SetCapture(true);
    return Script_Prepare();
}

void FreeGame() {
    Script_Free();
    Code_ResetState();
    VM_ResetState();
    Code_Function_Free();
    Code_Variable_FreeTables();
    if (GlobalVariableObject) QxObjectBase_Release(GlobalVariableObject);
    // Cleared so that CreateGlobals makes a new object for the next game.
    GlobalVariableObject = nullptr;
}

}  // namespace vmtest
