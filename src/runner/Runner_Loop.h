// The game once it runs: one frame per turn of the main loop, paced to the room speed or the
// game-speed timer; the fixed order of frame stages; the pending-room request acted on after
// each frame (end, restart, load, switch room); entering and leaving rooms.
#pragma once
#include <cstdint>
#include <vector>

#include "core/Run_State.h"
#include "room/Room_Run.h"

class CInstance;
class CPhysicsWorld;
class CRoom;


// ---- one frame ----

// One turn of the main loop: pace, run the frame body, act on the pending room. The frame rate
// the frame ran at.
int32_t Run_Frame();
// The stages, each followed by the deferred changes; ends early once a room change is pending.
void Run_FrameBody();
// Relinks instances whose object changed, re-sorts those whose depth changed and moves those
// whose activation changed.
void Run_ProcessDeferred();
// The physics world's pre-pass in a frame where instances follow paths: each path steps (its end
// performs the end-of-path event) and static and kinematic bodies follow their instances.
void Run_PhysicsPathPass(CPhysicsWorld& world);
// Physics world or friction, gravity, paths and positions. True when a physics world stepped.
bool Run_MotionStage(bool hasPaths);

// The frame rate the current frame aims at: the game-speed timer's, else the room speed (a
// speed below 1 is corrected to 1 in the room), else 60.
int32_t Run_TargetSpeed();
// Microseconds left to wait in a frame at `speed` whose work took `elapsed`: none when late, at
// most one second.
int64_t Run_FrameWait(int32_t speed, int64_t elapsed);
// Frames counted in the last whole second (the fps builtin); the game's frame counter.
int32_t Run_Fps();
int32_t Run_FrameCounter();

// ---- rooms ----

void Run_Start();
void Run_StartFirstRoom();
void Run_EnterMainLoop();
void SwitchRoom(int32_t index);
void Run_EnterRoom(int32_t index, bool first);
void Run_EndRoom(bool gameEnding);
void Run_EndGame();
void Run_LoadGame();

// The run-time rooms by index; a slot stays empty until its room is entered, and stays filled
// while a persistent room keeps its state.
struct RoomTable {
    // Grows or shrinks the table; 0 deletes every room in it.
    static void SetLength(int32_t length);
    static int32_t Length();
    // The room in a slot; null for an empty slot or an index outside the table.
    static CRoom* Get(int32_t index);
    // Puts a room into a slot inside the table; a room there is deleted.
    static void Put(int32_t index, CRoom* room);
};

// The persistent instances of the room being left, waiting for the next room.
const std::vector<CInstance*>& Run_CarriedOver();

// Frames do no game work while set (the remote debugger holds the game).
extern bool Run_DebuggerWait;

// Everything as before the first game: no rooms, nothing pending, not running, no quit posted.
void Runner_LoopReset();
