// The profiler: where frame time goes.
//
// Instrumented places (the frame stages, code units, builtins called from bytecode) open and close
// regions; the profiler keeps a tree of call nodes with call counts and times and subtracts its
// own overhead. It either streams per-frame records for the remote debugger or writes a text
// report to a file every few seconds and at exit ("-profiledump <file> <seconds>"). It runs only
// when the debugger asks for it or a dump file was given; otherwise every instrumented place costs
// one test of g_bProfile.
//
// Driving it, in the order the runner calls:
//   start-up (Run_Start)       Profiler_Init(waitForDebugger, game name) (Profiler_Data.h)
//   each frame (Run_Frame)     g_Profiler.BeginFrame() first; g_Profiler.BeginStep() and
//                              g_Profiler.EndStep() around the frame body; g_Profiler.EndFrame()
//                              last, also on the early returns that skip the frame body
//   frame pacing               g_Profiler.LastFrameOverhead() is subtracted from the elapsed time
//                              while g_bProfile is set
//   stages and code units      a ProfileRegion for the stage, or test g_bProfile and call
//                              g_Profiler.Push/Pop directly
//   shut-down                  g_Profiler.Finish() (Runner_ShutdownModules), later g_Profiler.Free()
//
// Main thread only; no locks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class IBuffer;

// Region kinds, in the top 4 bits of a node key.
enum ProfilerKind : uint32_t {
    PROFILE_KIND_BUILTIN = 0,  // id = builtin index
    PROFILE_KIND_CODE = 1,     // id = code index
    PROFILE_KIND_RUNNER = 6,   // id from ProfilerRunnerRegion
};

// Ids of the runner's own regions (kind 6); the report names them from Profiler_RegionName.
enum ProfilerRunnerRegion : uint32_t {
    PROFILE_HandleCollision = 0,
    PROFILE_Collision_Instance = 1,
    PROFILE_Compute_BoundingBox = 2,
    PROFILE_PreciseCollision = 3,
    PROFILE_HandleStep = 4,
    PROFILE_HandleInstanceMovement = 5,
    PROFILE_PhysicsWorldUpdate = 6,
    PROFILE_UpdateActiveLists = 7,
    PROFILE_HandleAlarm = 8,
    PROFILE_HandleMouse = 9,
    PROFILE_HandleOther = 10,
    PROFILE_ParticleSystem_UpdateAll = 11,
    PROFILE_DrawRoom = 12,
    PROFILE_DrawTheRoom = 13,
    PROFILE_GraphicsFlush = 14,
    PROFILE_SpriteDraw = 15,
    PROFILE_SpriteDrawSimple = 16,
    PROFILE_SoundTick = 17,
    PROFILE_ProcessMessages = 18,
    PROFILE_Mainloop_Process = 19,
    PROFILE_RoomSpeedSync = 20,
    PROFILE_DoAStep = 21,
    PROFILE_RoundTrip = 22,
    PROFILE_ProfileCode = 23,
    PROFILE_TickDebugger = 24,
    PROFILE_Start_Frame = 25,
    PROFILE_End_Frame = 26,
    PROFILE_RUNNER_REGION_COUNT = 27,
};

// The name of a runner region, or null for an id outside the table.
const char* Profiler_RegionName(uint32_t id);

// A node key as the remote debugger reads it: kind * 100000 + id.
inline uint32_t Profiler_DebuggerKey(uint32_t key) { return (key >> 28) * 100000u + (key & 0x0FFFFFFF); }

struct ProfilerNode {
    uint32_t key;  // kind << 28 | id (low 28 bits)
    uint64_t calls;
    uint64_t totalTime;  // microseconds
    int32_t firstChild;   // -1 when none
    int32_t nextSibling;  // -1 when none
    int32_t frameTime;    // microseconds this frame; cleared when the frame is streamed
};

struct ProfilerStackEntry {
    uint32_t key;
    int32_t node;
    uint64_t start;
};

// The microsecond clock the profiler reads; only differences matter.
using ProfilerClock = int64_t (*)();

// One code object's name, for the report; `name` stays valid until the dump ends.
struct ProfilerCodeName {
    int32_t index;
    const char* name;
};
// Walks the global list of code objects. The code table installs it (Profiler_SetCodeNameSource);
// without one, code regions are reported as "<?>".
using ProfilerCodeNameSource = std::vector<ProfilerCodeName> (*)();

// Writes the whole report to the dump path, replacing what was there; false when it could not.
// The file layer installs one that writes into the save area (Profiler_SetReportWriter).
using ProfilerReportWriter = bool (*)(const std::string& path, const std::string& report);

class CProfiler {
public:
    // Clears every counter and makes a fresh tree with its root. A null or empty path streams
    // frame records for the debugger; a path enables the profiler and dumps to that file every
    // `intervalSeconds` (0 or less: only at exit).
    void Start(const char* dumpFile, int32_t intervalSeconds);
    // The game named in the report's first line.
    void SetGameName(std::string name) { m_gameName = std::move(name); }

    // Begins a region under the current node; the id keeps its low 28 bits.
    void Push(uint32_t kind, uint32_t id);
    // Ends the innermost region; nothing when no region is open.
    void Pop();

    void BeginFrame();
    void EndFrame();
    // Bracket of the frame body: region (6, DoAStep).
    void BeginStep();
    void EndStep();

    // The debugger's switches; either one that stops profiling clears g_bProfile.
    void SetEnabled(bool enabled);
    void SetPaused(bool paused);

    // The debugger's profile record, then Reset; inside a frame, or before any frame was
    // counted, a single s32 0 (and inside a frame nothing is reset). Lives with the buffers
    // (Profiler_Data.cpp).
    void WriteToBuffer(IBuffer* buffer);
    // Clears the counters, totals, stack and nodes and adds a new root.
    void Reset();
    // Writes the text report, replacing the previous one.
    void DumpToFile();
    // Shut-down: a last report when a dump file was given.
    void Finish();
    // Releases every buffer and returns to the never-started state: the module's reset.
    void Free();

    int32_t FindOrAddChild(uint32_t kind, uint32_t id);
    int32_t AddNode(uint32_t key);
    void GrowStack();

    // The overhead of the frame before the current one, for the frame pacing.
    uint64_t LastFrameOverhead() const { return m_lastFrameOverhead; }

    bool IsEnabled() const { return m_enabled; }
    bool IsStreaming() const { return m_streaming; }
    int32_t FrameCount() const { return m_frameCount; }
    uint64_t TotalFrameTime() const { return m_totalFrameTime; }
    uint64_t TotalStepTime() const { return m_totalStepTime; }
    uint64_t TotalBetweenFrames() const { return m_totalBetweenFrames; }
    uint64_t LastStepTime() const { return m_lastStepTime; }
    int32_t NodeCount() const { return m_nodeCount; }
    const ProfilerNode& Node(int32_t index) const { return m_nodes[index]; }
    int32_t StreamCount() const { return m_streamCount; }
    const std::string& DumpPath() const { return m_dumpPath; }

private:
    uint64_t Now() const;
    void ClearCounters();
    void AppendFrameToStream(uint64_t frameTime);
    std::string ReportText();
    std::string RecordName(uint32_t key);

    bool m_initialised = false;
    bool m_enabled = false;
    bool m_paused = false;
    bool m_inFrame = false;
    bool m_streaming = false;
    bool m_dumpRequested = false;
    uint64_t m_overhead = 0;
    uint64_t m_lastFrameOverhead = 0;

    ProfilerStackEntry* m_stack = nullptr;
    int32_t m_stackCount = 0;
    int32_t m_stackCapacity = 0;

    ProfilerNode* m_nodes = nullptr;
    int32_t m_nodeCount = 0;
    int32_t m_nodeCapacity = 0;
    int32_t m_currentNode = 0;

    std::string m_dumpPath;
    std::string m_gameName;
    int32_t m_dumpInterval = 0;
    uint64_t m_lastDumpTime = 0;
    std::vector<std::string> m_codeNames;  // by code index; built at the first dump
    bool m_codeNamesBuilt = false;

    int32_t m_frameCount = 0;
    uint64_t m_frameStart = 0;
    uint64_t m_totalFrameTime = 0;
    uint64_t m_totalBetweenFrames = 0;
    uint64_t m_stepStart = 0;
    uint64_t m_totalStepTime = 0;
    uint64_t m_lastStepTime = 0;

    int32_t* m_stream = nullptr;
    int32_t m_streamCount = 0;
    int32_t m_streamCapacity = 0;
};

extern CProfiler g_Profiler;
// Profiling active: set only between BeginFrame and EndFrame while the profiler is enabled and
// not paused. The one thing instrumented places test.
extern bool g_bProfile;

// Hooks; null puts back the default (the monotonic clock, no code names, the report written
// with Profiler_WriteReportAt).
void Profiler_SetClock(ProfilerClock clock);
void Profiler_SetCodeNameSource(ProfilerCodeNameSource source);
void Profiler_SetReportWriter(ProfilerReportWriter writer);

// Writes the report at the path exactly as given, with the C library: the path must lead to a
// folder that exists.
bool Profiler_WriteReportAt(const std::string& path, const std::string& report);

// One report line: formatted into at most 1022 characters (reals through the number formatter)
// with "\n" appended to the report.
void Profiler_WriteLine(std::string& report, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Times one region when profiling is active at its start; closes it even if profiling stopped
// meanwhile, so the region stack stays balanced.
class ProfileRegion {
public:
    ProfileRegion(uint32_t kind, uint32_t id) : m_pushed(g_bProfile) {
        if (m_pushed) g_Profiler.Push(kind, id);
    }
    ~ProfileRegion() {
        if (m_pushed) g_Profiler.Pop();
    }
    ProfileRegion(const ProfileRegion&) = delete;
    ProfileRegion& operator=(const ProfileRegion&) = delete;

private:
    bool m_pushed;
};
