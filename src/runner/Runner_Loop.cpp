// One frame: pacing, the frame body's stages in their fixed order, and the pending room acted on
// after the frame.
#include "runner/Runner_Loop.h"

#include <ctime>

#include "assets/Asset_Services.h"
#include "audio/Audio_Services.h"
#include "core/Object_Base.h"
#include "core/Options_Game.h"
#include "core/Options_Runner.h"
#include "core/Profiler_Core.h"
#include "core/Random_Crt.h"
#include "core/Timing_Clock.h"
#include "core/Value_Convert.h"
#include "image/Image_Data.h"
#include "input/IO_Services.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "net/DebugOverlay_Frame.h"
#include "net/DebugOverlay_Markers.h"
#include "net/Net_Services.h"
#include "os/OS_Window.h"
#include "physics/Physics_Services.h"
#include "platform/Platform_Services.h"
#include "render/GR_Services.h"
#include "room/Room_Run.h"
#include "room/Room_Services.h"
#include "runner/Event_Stages.h"
#include "runner/Game_Save.h"
#include "runner/Runner_LoopStages.h"
#include "runner/Runner_LoopState.h"
#include "runner/Runner_Startup.h"

bool Run_DebuggerWait = false;

// Shared with the room code, which starts its clocks in Run_EnterMainLoop, and with the debugger's
// hooks, which switch pacing and the wait at start.
LoopState g_Loop;

namespace {

constexpr int32_t kDefaultSpeed = 60;

bool Version2() { return Runner_Image().version2; }

// The stage's deferred changes, then whether the frame body goes on.
bool AfterStage() {
    // The deferred lists are worked off before the check, so they are up to date even when a
    // pending room change ends the frame here.
    Run_ProcessDeferred();
    return New_Room == NEW_ROOM_NONE;
}

// Each instance's previous position and animation step; whether any has a running time line or a
// path.
void StepInstances(bool& anyTimeline, bool& anyPath) {
    if (!Room_Current()) return;
    Instance_ForEach(Room_Current()->active, [&](CInstance* instance) {
        // Taken before any stage moves the instance, so the previous values are those the last
        // frame ended with.
        instance->xprevious = instance->x;
        instance->yprevious = instance->y;
        instance->path_positionprevious = instance->path_position;
        instance->StepAnimation();
        anyTimeline = anyTimeline || instance->timeline_running;
        anyPath = anyPath || instance->FollowsPath();
    });
}

// The stages from begin step to end step; false once a room change is pending.
bool RunEventStages(bool anyTimeline, bool anyPath) {
    Event_Step(ev_step_begin);
    if (!AfterStage()) return false;
    Network_Poll();
    Steam_Update();
    if (!AfterStage()) return false;
    if (anyTimeline) Event_Timelines();
    if (!AfterStage()) return false;
    for (void (*stage)() : {Event_Alarms, Event_Keyboard, Event_Joystick, Event_Mouse}) {
        stage();
        if (!AfterStage()) return false;
    }
    Event_Step(ev_step_normal);
    if (!AfterStage()) return false;
    // A physics world that stepped makes the collision stage further down unnecessary; the flag is
    // kept until then.
    const bool physicsStepped = Run_MotionStage(anyPath);
    if (!AfterStage()) return false;
    Event_OutsideAndBoundary();
    if (!AfterStage()) return false;
    // Asynchronous dialogs that ended complete their requests, which are then delivered at once.
    Dialog_PollAsync();
    Async_ProcessRequests();
    if (!AfterStage()) return false;
    if (!physicsStepped) {
        Event_Collisions();
        if (!AfterStage()) return false;
    }
    Event_Step(ev_step_end);
    return AfterStage();
}

void ActOnNewRoom() {
    switch (New_Room) {
        case NEW_ROOM_NONE: break;
        case NEW_ROOM_LOAD_GAME: Run_LoadGame(); break;
        case NEW_ROOM_RESTART_GAME:
            // Ending the game and abort never arrive here, because Run_Frame returns on them
            // first. A restart is a full end of the game followed by the same start the first game
            // had.
            Run_EndGame();
            Gamepad_AnnounceAll();
            Run_StartFirstRoom();
            // Seeded after the first room has started, so its start does not draw from the fresh
            // sequence; what follows does.
            CRT_SRand(kCrtSeed);
            break;
        default: SwitchRoom(New_Room); break;
    }
}

// The second window of the fps count: frames counted in the last whole second.
void CountFrame(int64_t now) {
    // A clock that went backwards would otherwise hold the count until it caught up again.
    if (now < g_Loop.secondStart) g_Loop.secondStart = now;
    // Whole seconds are compared, not the time passed: from 1999000 to 2001000 the second goes
    // from 1 to 2, and the count is published although only 2 ms went by. The frame that crosses
    // over counts for the new second.
    if (now / 1000000 > g_Loop.secondStart / 1000000) {
        g_Loop.fps = g_Loop.framesThisSecond;
        g_Loop.framesThisSecond = 0;
        g_Loop.secondStart = now;
    }
    ++g_Loop.framesThisSecond;
}

}  // namespace

// At speed 60 a frame has 16666.67 microseconds; with 4000 already used, 12666.67 remain and 12666
// is returned. A version 2 game whose timer has no positive rate does not wait at all.
int64_t Run_FrameWait(int32_t speed, int64_t elapsed) {
    if (Version2() && g_GameTimer.GetTargetRate() <= 0) return 0;
    // A speed below 1 (a game-speed rate under one frame a second) waits the longest.
    const double wait = 1000000.0 / speed - double(elapsed);
    if (!(wait > 0)) return 0;
    if (wait >= 1000000.0) return 1000000;
    return int64_t(float(int64_t(wait)));
}

int32_t Run_TargetSpeed() {
    if (Version2()) return g_GameTimer.GetTargetRate() > 0 ? Value_RealToInt32(g_GameTimer.GetRate()) : kDefaultSpeed;
    if (!Room_Current()) return kDefaultSpeed;
    if (Room_Current()->speed <= 0) Room_Current()->speed = 1;
    return Room_Current()->speed;
}

int32_t Run_Fps() { return g_Loop.fps; }
int32_t Run_FrameCounter() { return g_Loop.frameCounter; }

int32_t Run_Frame() {
    g_Profiler.BeginFrame();
    int64_t frameStart = Timing_Now();
    // Keeps the elapsed time from going negative when the clock steps back, which would lengthen
    // the wait.
    if (frameStart < g_Loop.lastFrameEnd) g_Loop.lastFrameEnd = frameStart;
    if (Version2()) g_GameTimer.Update();
    g_Loop.speed = Run_TargetSpeed();
    g_Loop.currentTime = int64_t(std::time(nullptr));
    int64_t elapsed = frameStart - g_Loop.lastFrameEnd;
    // The profiler's own cost is not counted as work of the frame.
    if (g_bProfile) elapsed -= int64_t(g_Profiler.LastFrameOverhead());
    int64_t wait = Run_FrameWait(g_Loop.speed, elapsed);
    if (g_Loop.sleepEnabled) {
        if (g_Options.manualSync) wait = 0;
        DebugOverlay_PushMarker(0xFF804040, "TimingWait");
        {
            ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_RoomSpeedSync);
            Timing_Wait(wait);
        }
        DebugOverlay_PopMarker();
    }
    // The profiler's frame is open from the top of the function, so each of the three returns has
    // to close it.
    if (!Run_Running) {
        g_Profiler.EndFrame();
        return kDefaultSpeed;
    }

    const int64_t now = Timing_Now();
    // Taken after the wait, so the next frame's elapsed time covers the work from here on and not
    // this frame's pause.
    g_Loop.lastFrameEnd = now;
    CountFrame(now);
    Sound_Tick();
    // While the debugger holds the game, pacing, the fps count, the sound tick and Debug_Tick
    // below go on; only the game's work and drawing stop.
    if (!Run_DebuggerWait) {
        // A countdown of 3 prepares in this frame and the next, going to 2 and then 1, and the
        // third frame does the reset and leaves 0.
        if (GR_DeviceResetCountdown > 1) {
            GR_D3D_PrepareReset();
            --GR_DeviceResetCountdown;
        } else if (GR_DeviceResetCountdown == 1) {
            GR_Display_Reset();
            GR_DeviceResetCountdown = 0;
        }
        // The overlay's frame starts with the scene, so that neither the pacing wait nor a
        // debugger's hold counts in its rate.
        DebugOverlay_BeginFrame();
        GR_D3D_BeginFrame();
        g_Profiler.BeginStep();
        Run_FrameBody();
        g_Profiler.EndStep();
        IO_DrawVirtualButtons();
        DebugOverlay_Draw();
        GR_D3D_EndFrame(New_Room < 0 && Run_AutomaticDraw);
        // Set after the frame body, so a pending launch replaces whatever room request the body
        // made.
        if (Runner_LaunchPending()) New_Room = NEW_ROOM_ABORT;
        // The request stays in New_Room, and no room is ended here; the loop is only told to stop.
        if (New_Room == NEW_ROOM_END_GAME || New_Room == NEW_ROOM_ABORT) {
            Run_Running = false;
            g_Profiler.EndFrame();
            return kDefaultSpeed;
        }
        ActOnNewRoom();
    }
    g_Profiler.EndFrame();
    Debug_Tick();
    return Version2() ? Value_RealToInt32(g_GameTimer.GetRate()) : Run_TargetSpeed();
}

void Run_FrameBody() {
    const int64_t start = Timing_Now();
    // Measured from body start to body start, so the pacing wait is part of it.
    g_Loop.deltaTime = start - g_Loop.previousBodyStart;
    g_Loop.previousBodyStart = start;

    DebugOverlay_PushMarker(0xFF808080, "Garbage Collector");
    QxObjectBase_CollectGarbage();
    Run_ApplyQueuedLoad();
    DebugOverlay_PopMarker();
    DebugOverlay_PushMarker(0xFF00FF00, "IO&Tarrow");
    IO_Update();
    Platform_Tick();
    DebugOverlay_PopMarker();
    // Input and platform work are already done, so they go on in an inactive window. The body's
    // start time has moved on too, so the first delta after the freeze is not the length of the
    // whole freeze.
    if ((Options().bits & kOptionFreezeInactive) && !GR_Window_IsActive()) return;

    DebugOverlay_PushMarker(0xFF0000FF, "Update");
    bool anyTimeline = false, anyPath = false;
    StepInstances(anyTimeline, anyPath);
    if (Room_Current()) Room_Current()->UpdateLayers();
    const bool goOn = RunEventStages(anyTimeline, anyPath);
    DebugOverlay_PopMarker();
    // The marker is popped before this return to keep push and pop in pairs. A frame cut short by
    // a room change draws nothing and does not advance the frame counter.
    if (!goOn) return;
    Particle_UpdateAll();

    DebugOverlay_PushMarker(0xFF00FFFF, "Draw");
    if (Room_Current()) Room_Current()->RemoveDeadInstances();
    if (Run_AutomaticDraw) {
        DrawRoom();
        Run_ProcessDeferred();
    }
    DebugOverlay_PopMarker();
    DebugOverlay_PushMarker(0xFF008080, "Scroll");
    if (Room_Current()) Room_Current()->ScrollBackgrounds();
    Run_ProcessDeferred();
    ++g_Loop.frameCounter;
    DebugOverlay_PopMarker();
}

void Run_ProcessDeferred() {
    ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_UpdateActiveLists);
    for (CInstance* instance : ObjectChangeList()) instance->RelinkObjectLists();
    ObjectChangeList().clear();
    // All out first, then each back in by depth, so no instance is placed against a stale one.
    if (Room_Current()) {
        // Both loops skip the same deactivated instances, so none is inserted that was not
        // unlinked first.
        for (CInstance* instance : DepthChangeList())
            if (!instance->deactivated) Room_Current()->active.Unlink(instance);
        for (CInstance* instance : DepthChangeList())
            if (!instance->deactivated) Room_Current()->active.InsertByDepth(instance);
    }
    DepthChangeList().clear();
    if (!ActivationChangeList().empty()) {
        if (Room_Current()) Room_Current()->UpdateActiveLists();
        ActivationChangeList().clear();
    }
}

void Run_PhysicsPathPass(CPhysicsWorld& world) {
    if (!Room_Current()) return;
    Instance_ForEach(Room_Current()->active, [&world](CInstance* instance) {
        if (instance->path_index < 0) return;
        if (instance->StepPath()) Event_Perform(instance, instance, ev_other, ev_end_of_path);
        // Read after the end-of-path event, whose code may have changed the instance or its body.
        CPhysicsObject* object = instance->m_pPhysicsObject;
        // The simulation moves dynamic bodies itself; only the others are placed by their
        // instance.
        if (!object || !object->Body() || object->Body()->GetType() == b2_dynamicBody) return;
        // Room pixels become world metres: with a factor of 0.1, x = 250 places the body at 25.
        object->SetPosition(instance->x * world.m_pixelToMetre, instance->y * world.m_pixelToMetre);
    });
}

bool Run_MotionStage(bool hasPaths) {
    ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_HandleInstanceMovement);
    if (Room_Current() && Room_Current()->physicsWorld) {
        Room_Current()->physicsWorld->Update(Run_TargetSpeed(), hasPaths);
        return true;
    }
    // An instance created during this pass has a later stamp than s. It still moves, but gets no
    // end-of-path event in this pass.
    const uint64_t s = Event_BeginPass();
    if (!Room_Current()) return false;
    Instance_ForEach(Room_Current()->active, [s](CInstance* instance) {
        if (!instance->m_moving) return;
        // Friction and gravity come first, so the speed added below is already this frame's: at x
        // = 100 with hspeed 4 after friction, the instance ends at 104. Speed changes made by the
        // end-of-path event count as well.
        instance->ApplyFrictionGravity();
        if (instance->StepPath() && instance->creation_stamp <= s)
            Event_Perform(instance, instance, ev_other, ev_end_of_path);
        instance->SetPosition(Value_RealToFloat(double(instance->x) + instance->hspeed),
                              Value_RealToFloat(double(instance->y) + instance->vspeed));
    });
    return false;
}

void Runner_LoopReset() {
    Run_ResetRooms();
    RunState_Reset();
    Run_DebuggerWait = false;
    // Pacing and the wait at start go back to their defaults too, so a debugger setting made
    // earlier does not outlast the reset.
    g_Loop = LoopState{};
    GameLoad_Reset();
}
