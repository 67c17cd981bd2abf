// Starting the game, entering and leaving rooms, the run-time room table and the instances that
// persistent objects carry from one room to the next.
#include <algorithm>

#include "assets/Asset_Services.h"
#include "audio/Audio_Services.h"
#include "core/Code_Support.h"
#include "core/Console.h"
#include "core/Game_Globals.h"
#include "core/MemoryManager.h"
#include "core/Object_Base.h"
#include "core/Options_Game.h"
#include "core/Options_Runner.h"
#include "core/Profiler_Core.h"
#include "core/Timing_Clock.h"
#include "data/Profiler_Data.h"
#include "image/Image_Data.h"
#include "input/IO_Services.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_List.h"
#include "instance/Instance_IdMap.h"
#include "instance/Object_Resource.h"
#include "os/OS_Exit.h"
#include "platform/Platform_Services.h"
#include "render/GR_Services.h"
#include "room/Command_Room.h"
#include "room/Room_Run.h"
#include "room/Room_Services.h"
#include "room/Room_Table.h"
#include "runner/Runner_Loop.h"
#include "runner/Runner_LoopStages.h"
#include "runner/Runner_LoopState.h"
#include "runner/Runner_Startup.h"

namespace {

// Owns its rooms: shrinking the table or putting another room into a slot deletes the room that
// was there.
std::vector<CRoom*> g_roomTable;
// Owns the copies made when a room is left, until the next room has taken over their state or the
// list is deleted.
std::vector<CInstance*> g_carriedOver;
bool g_roomCodeRan = false;  // "-headless" ends the process after the first room creation code

// Room indices come from the image and from scripts; a room index is below this bound.
constexpr int32_t kMaxRoomIndex = 100000;
// The options chunk's bit that turns texture interpolation on.
constexpr uint32_t kOptionInterpolate = 0x2;

void RemoveDead() {
    if (Room_Current()) Room_Current()->RemoveDeadInstances();
}

void DeleteCarriedOver() {
    for (CInstance* instance : g_carriedOver) delete instance;
    g_carriedOver.clear();
}

CInstance* FindActiveById(CRoom& room, int32_t id) {
    for (CInstance* instance = room.active.head; instance; instance = instance->m_pNext)
        if (instance->id == id) return instance;
    return nullptr;
}

// Places the instances carried from the last room: into the room's instance of the same id when
// there is one, else as new instances.
void PlaceCarriedOver(CRoom& room) {
    for (CInstance* carried : g_carriedOver) {
        CInstance* target = FindActiveById(room, carried->id);
        if (target) {
            target->CopyFrom(*carried, true);
            target->RecreatePhysicsBody(&room);
        } else {
            target = new CInstance(carried->x, carried->y, carried->id, carried->object_index, false);
            // The depth has to be in place before InsertByDepth sorts the instance in.
            if (Runner_Image().version2) target->depth = carried->depth;
            target->CopyFrom(*carried, true);
            target->RecreatePhysicsBody(&room);
            room.active.InsertByDepth(target);
            InstanceIdMap_Insert(target);
            Layer_AddInstance(&room, target);
        }
        // Tells CreateRoomInstances that this instance has lived before, so that it gets no second
        // create event when its id is also in the room's records.
        target->m_carried = true;
    }
    DeleteCarriedOver();
}

// The create events and creation codes of a new room's instances, in record order.
void CreateRoomInstances(CRoom& room) {
    // Goes by id and not by pointer: code run for an earlier instance may have destroyed a later
    // one, which is then not found or is marked.
    for (int32_t id : room.creationIds) {
        CInstance* instance = Instance_FindById(id);
        if (!instance) continue;
        if (instance->m_carried) {
            instance->m_carried = false;
            continue;
        }
        if (instance->marked) continue;
        // The create event runs before the instance's own creation code, so the latter can
        // override what the object set up.
        Event_PerformObject(instance, instance, instance->object_index, ev_create, 0);
        if (instance->creation_code) {
            ScriptValue result;
            Code_Main_Execute(instance, instance, instance->creation_code, result, 0);
            result.FreePayload();
        }
        instance->create_performed = true;
        instance->room_entered = true;
    }
    room.creationIds.clear();
}

// The room's creation code runs with a temporary instance as self and other. (With the object
// model on the globals object would be self; it is no instance, so the temporary one serves then
// too.)
void RunRoomCreationCode(CRoom& room) {
    ScriptValue result;
    // It is linked into no room, so events and instance loops do not reach it, and it is deleted
    // as soon as the code returns.
    auto* scratch = new CInstance(0, 0, 0, 0, false);
    Code_Main_Execute(scratch, scratch, room.creationCode, result, 0);
    delete scratch;
    result.FreePayload();
    const bool first = !g_roomCodeRan;
    g_roomCodeRan = true;
    if (first && g_Options.headless) OS_Exit(0);
}

// Instances in every kept room and on the carried-over list stay alive through a collection.
void MarkRoomInstances(uint8_t* marks, int32_t length) {
    auto markList = [&](const InstanceList& list) {
        for (CInstance* instance = list.head; instance; instance = instance->m_pNext) instance->GcMark(marks, length);
    };
    for (CRoom* room : g_roomTable) {
        if (!room) continue;
        markList(room->active);
        markList(room->deactivated);
    }
    // A current room outside the table would be missed by the loop above; one inside it is not
    // marked twice.
    if (Room_Current() && std::find(g_roomTable.begin(), g_roomTable.end(), Room_Current()) == g_roomTable.end()) {
        markList(Room_Current()->active);
        markList(Room_Current()->deactivated);
    }
    // The copies are in no room's list while they wait, so they need marking of their own.
    for (CInstance* instance : g_carriedOver) instance->GcMark(marks, length);
}

}  // namespace

// ---- the run-time room table ----

void RoomTable::SetLength(int32_t length) {
    if (length < 0) length = 0;
    if (size_t(length) == g_roomTable.size()) return;
    for (size_t i = size_t(length); i < g_roomTable.size(); ++i) {
        // The current room must be unset before it is deleted, or Room_Current would point at
        // freed memory.
        if (g_roomTable[i] == Room_Current()) Room_SetCurrent(nullptr);
        delete g_roomTable[i];
    }
    g_roomTable.resize(size_t(length), nullptr);
}

int32_t RoomTable::Length() { return int32_t(g_roomTable.size()); }

CRoom* RoomTable::Get(int32_t index) {
    return index >= 0 && size_t(index) < g_roomTable.size() ? g_roomTable[size_t(index)] : nullptr;
}

void RoomTable::Put(int32_t index, CRoom* room) {
    if (index < 0 || size_t(index) >= g_roomTable.size()) return;
    // Putting a room back into its own slot must not delete it.
    if (g_roomTable[size_t(index)] != room) delete g_roomTable[size_t(index)];
    g_roomTable[size_t(index)] = room;
}

const std::vector<CInstance*>& Run_CarriedOver() { return g_carriedOver; }

// ---- starting ----

void Run_Start() {
    // Registered before the first room starts, so a collection during its code already finds the
    // instances. Run_ResetRooms takes it out again.
    GC_AddRootProvider(MarkRoomInstances);
    if (!Run_Running) {
        Run_Running = true;
        Run_StartFirstRoom();
    }
    Run_Running = true;
    Run_DebuggerWait = false;
    Run_EnterMainLoop();
    // With a wait at start, Run_StartFirstRoom entered no room; the frames now idle until the
    // debugger enters the first room and lifts the hold.
    if (g_Loop.waitForDebugger) {
        Run_DebuggerWait = true;
        out_printf("...Waiting for debugger to connect...\n");
    }
    Profiler_Init(g_Loop.waitForDebugger, Runner_Image().header.displayName.c_str());
}

void Run_EnterMainLoop() {
    const int64_t now = Timing_Now();
    // The clocks start here, so the time spent loading and starting the first room counts neither
    // as work of the first frame nor in its delta.
    g_Loop.lastFrameEnd = now;
    g_Loop.fps = 0;
    g_Loop.framesThisSecond = 0;
    g_Loop.secondStart = now;
    Runner_ProcessMessages();
    dbg_printf("**********************************.\n");
    dbg_printf("Entering main loop.\n");
    dbg_printf("**********************************.\n");
    g_Loop.previousBodyStart = now;
}

void Run_StartFirstRoom() {
    Object_ClearInstanceLists();
    Object_BuildEventLists();
    g_RunnerGlobals.score = 0;
    g_RunnerGlobals.lives = -1;
    g_RunnerGlobals.cursorSprite = -1;
    Transition_Kind = 0;
    g_Loop.frameCounter = 0;
    // When an extension's initialisation fails, the start stops here and no room is entered.
    if (!Extension_RunInitFunctions()) return;
    GR_Window_SetCursor((Options().bits & kOptionShowCursor) ? 0 : -1);
    GR_State_SetInterpolation((Options().bits & kOptionInterpolate) != 0);
    // Emptied first, because SetLength returns at once when the length is already right and would
    // keep the old rooms.
    RoomTable::SetLength(0);
    RoomTable::SetLength(Room_Number());
    DeleteCarriedOver();
    // A game that asked to end while it was prepared (game_end in its global initialisation, an
    // error the player chose to end it at) ends before its first room.
    const bool ending = New_Room == NEW_ROOM_END_GAME || New_Room == NEW_ROOM_ABORT;
    if (!g_Loop.waitForDebugger && !ending) {
        New_Room = Room_First();
        Run_EnterRoom(New_Room, true);
        // Run_EnterRoom clears New_Room on entry, so an index here is a request made by the first
        // room's own code. If room 0 asks for room 1, room 0 is ended and room 1 entered at once,
        // without a second game-start event. A further request from room 1 waits for Run_Frame.
        if (New_Room >= 0) {
            MemLog_Event("SwitchRoom to %s", Room_Name(New_Room));
            Run_EndRoom(false);
            Run_EnterRoom(New_Room, false);
        }
    }
    MemoryManager_PrintTotal();
}

void SwitchRoom(int32_t index) {
    MemLog_Event("SwitchRoom to %s", Room_Name(index));
    Run_EndRoom(false);
    Run_EnterRoom(index, false);
}

// ---- entering ----

void Run_EnterRoom(int32_t index, bool first) {
    // Cleared before any of the room's code runs, so a request that code makes stays pending.
    New_Room = NEW_ROOM_NONE;
    if (first) IO_Clear();
    Effect_Clear();
    // Indices 0 to 99999 pass. For others the end is only requested: with no current room, the
    // next frame's stages stop early and Run_Frame then ends the loop.
    if (index < 0 || index >= kMaxRoomIndex) {
        out_printf("Room index %d does not exist; the game ends\n", index);
        Room_SetCurrent(nullptr);
        New_Room = NEW_ROOM_END_GAME;
        return;
    }
    // An index past the end grows the table with empty slots: entering room 12 with a length of 10
    // makes it 13.
    if (index >= RoomTable::Length()) RoomTable::SetLength(index + 1);
    Room_CurrentIndex = index;
    // This reference is good only while the table keeps its size, so the code below goes on with
    // the room itself, not the slot.
    CRoom*& slot = g_roomTable[size_t(index)];
    const bool revisited = slot != nullptr;
    // A kept room's instances return to their objects' lists and the id map, from which
    // Run_EndRoom took them.
    if (revisited) {
        for (CInstance* instance = slot->active.head; instance; instance = instance->m_pNext) {
            if (instance->m_pObject) instance->m_pObject->AddInstance(instance);
            InstanceIdMap_Insert(instance);
        }
        Room_SetCurrent(slot);
    } else {
        slot = new CRoom();
        Room_SetCurrent(slot);
        slot->CreateFromTemplate(Room_Data(index), true);
    }
    CRoom& room = *slot;
    if (Runner_Image().version2) CCameraManager::CreateScriptInstance();
    Layer_RoomStart(&room);
    ParticleSystem_AttachLayers();
    Room_UpdateWindowSize();
    // Carried instances come in before the create events, so that those already find them and the
    // carried mark is set in time.
    PlaceCarriedOver(room);
    // The order of events is create, game start, room creation code, room start. A kept room that
    // is entered again skips the create events and its creation code, but still gets the room
    // start.
    if (!revisited) CreateRoomInstances(room);
    RemoveDead();
    if (first) {
        Event_PerformAll(ev_other, ev_game_start);
        RemoveDead();
    }
    if (!revisited && room.creationCode) RunRoomCreationCode(room);
    Event_PerformAll(ev_other, ev_room_start);
    RemoveDead();
}

// ---- leaving ----

namespace {

// Persistent instances leave as copies; the originals are destroyed with the room's purge.
void CarryOverPersistent(CRoom& room) {
    DeleteCarriedOver();
    for (CInstance* instance = room.active.head; instance; instance = instance->m_pNext) {
        if (instance->marked || instance->deactivated || !instance->persistent) continue;
        auto* copy = new CInstance(instance->x, instance->y, instance->id, instance->object_index, false);
        copy->CopyFrom(*instance, false);
        g_carriedOver.push_back(copy);
        // The mark makes the next RemoveDead destroy the original; from then on only the copy,
        // with the same id, stands for the instance.
        instance->marked = true;
        ++Instance_OtherMarkedCount;
    }
}

}  // namespace

void Run_EndRoom(bool gameEnding) {
    Layer_RoomEnd(Room_Current());
    if (Runner_Image().version2) CCameraManager::FreeScriptInstance();
    if (!Room_Current()) return;
    RemoveDead();
    // The room-end events run as if no change were pending. A room request they make themselves is
    // dropped when the old one is put back.
    const int32_t pending = New_Room;
    New_Room = NEW_ROOM_NONE;
    Event_PerformAll(ev_other, ev_room_end);
    RemoveDead();
    if (gameEnding) {
        Event_PerformAll(ev_other, ev_game_end);
        RemoveDead();
    }
    New_Room = pending;
    ParticleSystem_DetachLayers();
    IO_DeleteAllVirtualButtons();
    CRoom& room = *Room_Current();
    CarryOverPersistent(room);
    RemoveDead();
    if (!room.persistent) {
        // The slot and the current room are cleared before the delete, so neither is left pointing
        // at the freed room. An empty slot also makes the next visit build the room anew.
        for (CRoom*& slot : g_roomTable)
            if (slot == &room) slot = nullptr;
        Room_SetCurrent(nullptr);
        delete &room;
    } else {
        // A persistent room stays in its slot, but its instances leave the object lists, the
        // layers and the id map, so that lookups in the next room do not find them.
        for (CInstance* instance = room.active.head; instance; instance = instance->m_pNext) {
            if (instance->marked || instance->deactivated || instance->persistent) continue;
            CObject::RemoveInstance(instance);
            Layer_RemoveInstance(&room, instance);
            InstanceIdMap_Remove(instance);
        }
    }
    // Entries could still point at instances deleted with the room.
    ActivationChangeList().clear();
}

void Run_EndGame() {
    Run_EndRoom(true);
    // Persistent rooms are still in the table after Run_EndRoom; this deletes them, so nothing of
    // them is left for a restart.
    RoomTable::SetLength(0);
    Room_SetCurrent(nullptr);
    if (!Extension_RunFinalFunctions()) return;
    GR_Window_SetCursor(0);
    Audio_StopAll(true);
    GR_Text_Reset();
    GPUState_Reset();
    QxObjectBase_CollectGarbage();
}

void Run_LoadGame() {
    // The request is cleared first, so the next frame's stages are not cut short. Loading itself
    // waits for Run_ApplyQueuedLoad, early in that frame's body.
    New_Room = NEW_ROOM_NONE;
    IO_Clear();
    Run_QueueSavedGameLoad();
}

void Run_ResetRooms() {
    // Rooms are deleted without room-end or game-end events, so no game code runs during the
    // reset.
    RoomTable::SetLength(0);
    Room_SetCurrent(nullptr);
    Room_CurrentIndex = 0;
    DeleteCarriedOver();
    g_roomCodeRan = false;
    GC_RemoveRootProvider(MarkRoomInstances);
}
