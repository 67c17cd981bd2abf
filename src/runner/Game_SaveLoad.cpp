// Loading a saved game: the load queue, and the queued load applied at the start of a frame body.
//
// The queue holds a script's buffer by index, looked up again when the load runs, or a buffer of
// our own filled from a file. Applying reads every section before the running game is touched:
// the globals and rooms into a staging record, the global variables straight in but with the old
// ones kept aside; a section that does not read puts the variables back and drops what was staged.
#include <optional>
#include <utility>

#include "assets/Particle_Main.h"
#include "core/Console.h"
#include "core/Game_Globals.h"
#include "core/MemoryManager.h"
#include "core/Variable_Globals.h"
#include "data/Buffer_Core.h"
#include "data/Buffer_Record.h"
#include "data/Buffer_Table.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"
#include "input/IO_Services.h"
#include "instance/Instance_Collision.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "instance/Object_Resource.h"
#include "room/Command_Room.h"
#include "room/Room_Run.h"
#include "room/Room_Services.h"
#include "room/Room_Table.h"
#include "runner/Game_Save.h"
#include "runner/Runner_Loop.h"
#include "runner/Runner_LoopStages.h"
#include "runner/Runner_LoopState.h"

namespace {

struct LoadQueue {
    int32_t queuedIndex = -1;       // a script's buffer, -1 when none
    IBuffer* fileBuffer = nullptr;  // owned: a game read from a file, waiting
    int32_t lastFormat = 0;
    std::optional<std::string> pendingName;
};
LoadQueue g_queue;

// A load from a file, once queued, is not replaced by another.
bool RefusedAsQueued() {
    if (!g_queue.fileBuffer) return false;
    dbg_printf("WARNING: Load game being ignored due to load game already queued\n");
    return true;
}

// The file's bytes and the path they came from: the save area first, then the program's folder.
// Null, with an empty path, when neither has it.
uint8_t* ReadGameFile(const char* name, int32_t& size, std::string& path) {
    if (LoadSave_SaveFileExists(name)) {
        path = LoadSave_MakeSavePath(name);
        return LoadSave_ReadSaveFile(name, &size);
    }
    if (LoadSave_BundleFileExists(name)) {
        path = LoadSave_MakeBundlePath(name);
        return LoadSave_ReadBundleFile(name, &size);
    }
    return nullptr;
}

// The global variables as they were before a load, to be put back when a later section fails.
class GlobalsKept {
public:
    GlobalsKept() {
        BufferRecordWriter out(&buffer_);
        Variable_SaveGlobals(out);
    }
    void Restore() {
        buffer_.Seek(0, 0);
        BufferRecordReader in(&buffer_);
        Variable_LoadGlobals(in);
    }

private:
    Buffer_Standard buffer_{1024, buffer_grow, 1};
};

ScriptString* NewCaption(ScriptString* old, const std::string& text) {
    ScriptString_Release(old);
    return ScriptString::Create(text.c_str());
}

void ApplyGlobals(const SavedGlobals& saved) {
    RunnerGlobals& g = g_RunnerGlobals;
    g.gameId = saved.gameId;
    New_Room = saved.newRoom;
    Transition_Kind = saved.transitionKind;
    g.score = saved.score;
    g.showScore = saved.showScore;
    g.showScoreSet = saved.showScoreSet;
    g.captionScore = NewCaption(g.captionScore, saved.captionScore);
    g.lives = saved.lives;
    g.showLives = saved.showLives;
    g.captionLives = NewCaption(g.captionLives, saved.captionLives);
    g.health = saved.health;
    g.showHealth = saved.showHealth;
    g.captionHealth = NewCaption(g.captionHealth, saved.captionHealth);
    g.cursorSprite = saved.cursorSprite;
    g_Loop.frameCounter = saved.frameCounter;
    Run_AutomaticDraw = saved.automaticDraw;
}

// The instances of the room the game is now in join the id map and, when active, their objects'
// lists; then the room's layers start as at room entry, each instance bound to the element of
// its resource's instance layer, or else to a layer of its depth.
void LinkCurrentInstances(CRoom& room) {
    for (InstanceList* list : {&room.active, &room.deactivated}) {
        for (CInstance* instance = list->head; instance; instance = instance->m_pNext) {
            if (!instance->deactivated && instance->m_pObject) instance->m_pObject->AddInstance(instance);
            InstanceIdMap_Insert(instance);
        }
    }
    Layer_RoomStart(&room);
    ParticleSystem_AttachLayers();
}

// A saved game holds no layers and no cameras (the layers' contents are the room resource's own,
// not the game's state): each room read takes its resource's, or it would show only its
// instances.
void GiveResourceLayers(SavedRooms& saved) {
    for (size_t i = 0; i < saved.rooms.size(); ++i) {
        const CRoom* resource = Room_Data(int32_t(i));
        if (saved.rooms[i] && resource) saved.rooms[i]->CloneLayersAndCameras(*resource);
    }
}

bool Damaged() {
    dbg_printf("WARNING: Game load failed, the saved game is damaged\n");
    return false;
}

bool ApplySavedGame(IBuffer* buffer) {
    SavedGlobals globals;
    // Another format number is no save at all; a save of ours that does not read is damaged.
    if (!GameLoad_ReadGlobals(buffer, globals)) {
        if (g_queue.lastFormat == GAME_SAVE_FORMAT) Damaged();
        return false;
    }
    GlobalsKept kept;
    BufferRecordReader in(buffer);
    if (!Variable_LoadGlobals(in)) return Damaged();
    SavedRooms rooms;
    if (!Run_ReadRooms(buffer, globals.room, rooms) || !IO_LoadState(buffer)) {
        kept.Restore();
        return Damaged();
    }
    ApplyGlobals(globals);
    Run_LoadRooms(rooms, globals.room);
    return true;
}

}  // namespace

SavedRooms::SavedRooms() = default;
SavedRooms::~SavedRooms() = default;

// ---- the queue ----

void GameLoad_QueueFile(const char* name) {
    if (!name) {
        dbg_printf("WARNING: Game load failed, null filename passed\n");
        return;
    }
    int32_t size = 0;
    std::string path;
    uint8_t* bytes = ReadGameFile(name, size, path);
    if (!bytes) {
        dbg_printf("WARNING: Game load failed, %s not found\n", path.c_str());
        return;
    }
    auto* buffer = new Buffer_Standard(size, buffer_grow, 1);
    buffer->WriteData(bytes, 1, size);
    buffer->Seek(0, 0);
    MemoryManager_Free(bytes);
    if (RefusedAsQueued()) {
        delete buffer;
        return;
    }
    g_queue.fileBuffer = buffer;
    g_queue.queuedIndex = -1;
}

bool GameLoad_QueueBuffer(int32_t index) {
    if (RefusedAsQueued()) return false;
    if (!Buffer_Get(index)) {
        dbg_printf("WARNING: No buffer available for %d\n", index);
        return false;
    }
    g_queue.queuedIndex = index;
    return true;
}

void GameLoad_SetPendingName(const char* name) {
    g_queue.pendingName = name ? std::optional<std::string>(name) : std::nullopt;
}

void Run_QueueSavedGameLoad() {
    if (!g_queue.pendingName) return;
    const std::string name = *std::exchange(g_queue.pendingName, std::nullopt);
    GameLoad_QueueFile(name.c_str());
}

int32_t GameLoad_LastFormat() { return g_queue.lastFormat; }

void GameLoad_Reset() {
    delete g_queue.fileBuffer;
    g_queue = LoadQueue{};
}

// ---- reading ----

bool GameLoad_ReadGlobals(IBuffer* buffer, SavedGlobals& g) {
    BufferRecordReader in(buffer);
    int32_t format = 0;
    g_queue.lastFormat = 0;
    if (!in.ReadS32(format)) return false;
    g_queue.lastFormat = format;
    if (format != GAME_SAVE_FORMAT) return false;
    return in.ReadS32(g.gameId) && in.ReadS32(g.room) && in.ReadS32(g.newRoom) && in.ReadS32(g.transitionKind) &&
           in.ReadS32(g.score) && in.ReadBool(g.showScore) && in.ReadBool(g.showScoreSet) &&
           in.ReadString(g.captionScore) && in.ReadS32(g.lives) && in.ReadBool(g.showLives) &&
           in.ReadString(g.captionLives) && in.ReadF64(g.health) && in.ReadBool(g.showHealth) &&
           in.ReadString(g.captionHealth) && in.ReadS32(g.cursorSprite) && in.ReadS32(g.frameCounter) &&
           in.ReadBool(g.automaticDraw);
}

bool Run_ReadRooms(IBuffer* buffer, int32_t currentRoom, SavedRooms& saved) {
    BufferRecordReader in(buffer);
    int32_t length = 0;
    if (!(in.ReadS32(length) && in.ReadS32(saved.lastInstanceId) && in.ReadS32(saved.lastTileId))) return false;
    // Every slot takes at least its present flag.
    if (length < 0 || uint64_t(length) > in.Remaining() / 4) return false;
    saved.rooms.resize(size_t(length));
    for (std::unique_ptr<CRoom>& slot : saved.rooms) {
        bool present = false;
        if (!in.ReadBool(present)) return false;
        if (!present) continue;
        slot = std::make_unique<CRoom>();
        if (!slot->Deserialise(buffer, false)) return false;
    }
    return currentRoom >= 0 && currentRoom < length && saved.rooms[size_t(currentRoom)];
}

void Run_LoadRooms(SavedRooms& saved, int32_t currentRoom) {
    ParticleSystem_DetachLayers();
    if (Room_Current()) {
        Room_Current()->ClearActive();
        Room_Current()->ClearDeactivated();
    }
    RoomTable::SetLength(0);
    Object_ClearInstanceLists();
    Instance_FreeAll();
    Room_SetNextInstanceId(saved.lastInstanceId);
    Room_SetNextTileId(saved.lastTileId);
    GiveResourceLayers(saved);
    const int32_t length = int32_t(saved.rooms.size());
    RoomTable::SetLength(length);
    for (int32_t i = 0; i < length; ++i) RoomTable::Put(i, saved.rooms[size_t(i)].release());
    Room_CurrentIndex = currentRoom;
    Room_SetCurrent(RoomTable::Get(currentRoom));
    LinkCurrentInstances(*Room_Current());
    Room_UpdateWindowSize();
    if (CollisionTree_InUse()) CollisionTree_Rebuild();
}

// ---- the frame stage ----

bool Run_ApplyQueuedLoad() {
    if (g_queue.queuedIndex < 0 && !g_queue.fileBuffer) return false;
    std::unique_ptr<IBuffer> own(std::exchange(g_queue.fileBuffer, nullptr));
    const int32_t index = std::exchange(g_queue.queuedIndex, -1);
    IBuffer* buffer = own ? own.get() : Buffer_Get(index);
    if (!buffer) {
        dbg_printf("WARNING: No buffer available for %d\n", index);
        return false;
    }
    return ApplySavedGame(buffer);
}
