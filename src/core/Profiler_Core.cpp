/*
 * Times nested regions into a tree of nodes linked by array index, using a stack of open regions
 * to find the parent of each new one. Start has to run first, since it allocates the stack and
 * creates the root at index 0. BeginFrame then sets g_bProfile and empties the stack, Push and Pop
 * charge time to nodes, and EndFrame adds up the totals and either appends a stream record or
 * writes a report that is due. Time spent inside Push gathers in m_overhead and is taken off later
 * readings.
 */
#include "core/Profiler_Core.h"

#include <cstring>

#include "core/MemoryManager.h"
#include "os/OS_Clock.h"

CProfiler g_Profiler;
bool g_bProfile = false;

namespace {
constexpr int32_t kStackStep = 10;
constexpr int32_t kFirstNodeCapacity = 128;
constexpr int32_t kFirstStreamCapacity = 32768;
constexpr uint32_t kIdMask = 0x0FFFFFFF;
// A stream nobody collects would grow without end; past this many entries it starts again.
constexpr int64_t kStreamLimit = int64_t(1) << 28;

ProfilerClock g_clock = OS_ClockMicros;

template <class T>
T* GrowArray(T* array, int32_t capacity) {
    return static_cast<T*>(MM_Realloc(array, uint32_t(size_t(capacity) * sizeof(T))));
}
}  // namespace

void Profiler_SetClock(ProfilerClock clock) { g_clock = clock ? clock : OS_ClockMicros; }

uint64_t CProfiler::Now() const { return uint64_t(g_clock()); }

void CProfiler::Start(const char* dumpFile, int32_t intervalSeconds) {
    // Free also wipes the game name and the enabled and paused switches, so these have to be set
    // after Start.
    Free();  // a second start begins afresh rather than leaking the first one's buffers
    m_initialised = true;
    GrowStack();
    Reset();
    g_bProfile = false;
    if (dumpFile && *dumpFile) {
        m_enabled = true;
        m_dumpRequested = true;
        m_dumpPath = dumpFile;
        m_dumpInterval = intervalSeconds;
    } else {
        // Streaming leaves m_enabled false, so no frame is recorded until SetEnabled(true).
        m_streaming = true;
        m_streamCapacity = kFirstStreamCapacity;
        m_stream = GrowArray(m_stream, m_streamCapacity);
    }
}

void CProfiler::GrowStack() {
    m_stackCapacity += kStackStep;
    m_stack = GrowArray(m_stack, m_stackCapacity);
}

int32_t CProfiler::AddNode(uint32_t key) {
    // The table grows while one slot is still unused: at capacity 128, adding the node with index
    // 127 already doubles it to 256.
    if (m_nodeCapacity == 0 || m_nodeCount >= m_nodeCapacity - 1) {
        m_nodeCapacity = m_nodeCapacity == 0 ? kFirstNodeCapacity : m_nodeCapacity * 2;
        m_nodes = GrowArray(m_nodes, m_nodeCapacity);
    }
    m_nodes[m_nodeCount] = ProfilerNode{key, 0, 0, -1, -1, 0};
    return m_nodeCount++;
}

// Searches only the children of the current node, so one key reached from two parents gets two
// nodes. Kind 6 with id 21 makes the key 0x60000015.
int32_t CProfiler::FindOrAddChild(uint32_t kind, uint32_t id) {
    const uint32_t key = kind << 28 | (id & kIdMask);
    int32_t last = -1;
    for (int32_t child = m_nodes[m_currentNode].firstChild; child != -1; child = m_nodes[child].nextSibling) {
        if (m_nodes[child].key == key) return child;
        last = child;
    }
    const int32_t added = AddNode(key);  // may move the table: link through indices only
    if (last == -1) {
        m_nodes[m_currentNode].firstChild = added;
    } else {
        m_nodes[last].nextSibling = added;
    }
    return added;
}

void CProfiler::Push(uint32_t kind, uint32_t id) {
    if (!m_initialised) return;
    const uint64_t t0 = Now();
    const int32_t node = FindOrAddChild(kind, id);
    m_currentNode = node;
    if (m_stackCount == m_stackCapacity) GrowStack();
    ProfilerStackEntry& entry = m_stack[m_stackCount++];
    entry.key = m_nodes[node].key;
    entry.node = node;
    // Our own bookkeeping is charged to the overhead, which every later reading subtracts.
    const uint64_t t1 = Now();
    // With an overhead of 5, t0 = 100 and t1 = 103, the overhead becomes 8 and start 95. A Pop at
    // 203 then gives 203 - 8 - 95 = 100, the time since t1; a nested Push costing 4 would make it
    // 96.
    m_overhead += t1 - t0;
    entry.start = t1 - m_overhead;
}

void CProfiler::Pop() {
    const uint64_t t = Now();
    if (m_stackCount == 0) return;
    const ProfilerStackEntry entry = m_stack[--m_stackCount];
    ProfilerNode& node = m_nodes[entry.node];
    node.calls += 1;
    const uint64_t end = t - m_overhead;
    // Clamped to 0 because the unsigned difference would otherwise wrap to a huge time.
    const uint64_t elapsed = end > entry.start ? end - entry.start : 0;
    node.totalTime += elapsed;
    node.frameTime = int32_t(uint32_t(node.frameTime) + uint32_t(elapsed));
    m_currentNode = m_stackCount > 0 ? m_stack[m_stackCount - 1].node : 0;
}

void CProfiler::BeginFrame() {
    if (!m_enabled || m_paused) {
        g_bProfile = false;
        // Zero marks that there is no earlier frame to measure from, so time spent disabled or
        // paused stays out of m_totalBetweenFrames.
        m_frameStart = 0;
        return;
    }
    g_bProfile = true;
    m_inFrame = true;
    m_lastFrameOverhead = m_overhead;
    m_overhead = 0;
    m_stackCount = 0;
    m_currentNode = 0;
    const uint64_t now = Now();
    if (m_frameStart != 0) m_totalBetweenFrames += now - m_frameStart;
    m_frameStart = now;
}

void CProfiler::BeginStep() {
    if (!g_bProfile) return;
    m_stepStart = Now() - m_overhead;
    m_lastStepTime = 0;
    Push(PROFILE_KIND_RUNNER, PROFILE_DoAStep);
}

void CProfiler::EndStep() {
    if (!g_bProfile) return;
    Pop();
    const uint64_t stepTime = Now() - m_overhead - m_stepStart;
    m_totalStepTime += stepTime;
    m_lastStepTime = stepTime;
}

void CProfiler::EndFrame() {
    // Cleared before the test because a pause in mid-frame has already cleared g_bProfile, and
    // WriteToBuffer would otherwise go on answering 0.
    m_inFrame = false;
    if (!g_bProfile) return;
    g_bProfile = false;  // active only inside a frame
    m_frameCount += 1;
    const uint64_t now = Now();
    const uint64_t frameTime = now - m_overhead - m_frameStart;
    m_totalFrameTime += frameTime;
    if (m_streaming) {
        AppendFrameToStream(frameTime);
    } else if (m_dumpInterval > 0) {
        // The first profiled frame only starts the interval; with 5 seconds the report follows
        // once 5000000 microseconds have passed.
        if (m_lastDumpTime == 0) m_lastDumpTime = now;
        if (now - m_lastDumpTime >= uint64_t(m_dumpInterval) * 1000000u) {
            DumpToFile();
            m_lastDumpTime = now;
        }
    }
}

void CProfiler::SetEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled) g_bProfile = false;
}

void CProfiler::SetPaused(bool paused) {
    m_paused = paused;
    if (paused) g_bProfile = false;
}

void CProfiler::ClearCounters() {
    m_frameCount = 0;
    m_totalFrameTime = 0;
    m_totalStepTime = 0;
    m_totalBetweenFrames = 0;
    m_lastStepTime = 0;
}

void CProfiler::Reset() {
    if (!m_initialised) return;
    ClearCounters();
    m_stackCount = 0;
    m_nodeCount = 0;
    // The root must land at index 0, where BeginFrame and Pop put m_currentNode back, so
    // m_nodeCount is zeroed first.
    AddNode(0);
    m_currentNode = 0;
}

void CProfiler::Finish() {
    if (m_dumpRequested) DumpToFile();
}

// The buffers go before the assignment, which only overwrites the raw pointers with null and
// releases nothing.
void CProfiler::Free() {
    MemoryManager_Free(m_stack);
    MemoryManager_Free(m_nodes);
    MemoryManager_Free(m_stream);
    *this = CProfiler();
    g_bProfile = false;
}

// A frame takes three leading words and, once the tree holds more than its root, three per node: 4
// nodes need 15.
void CProfiler::AppendFrameToStream(uint64_t frameTime) {
    int64_t needed = 3 * int64_t(m_nodeCount) + m_streamCount + 3;
    if (needed > kStreamLimit) {
        m_streamCount = 0;
        needed = 3 * int64_t(m_nodeCount) + 3;
    }
    if (m_streamCapacity < needed) {
        while (m_streamCapacity < needed) m_streamCapacity *= 2;
        m_stream = static_cast<int32_t*>(MM_Realloc(m_stream, uint32_t(size_t(m_streamCapacity) * sizeof(int32_t))));
    }
    int32_t* out = m_stream + m_streamCount;
    *out++ = int32_t(uint32_t(frameTime));
    *out++ = int32_t(uint32_t(m_lastStepTime));
    *out++ = m_nodeCount;
    if (m_nodeCount > 1) {
        for (int32_t k = 0; k < m_nodeCount; ++k) {
            ProfilerNode& node = m_nodes[k];
            *out++ = int32_t(Profiler_DebuggerKey(node.key));
            *out++ = node.frameTime;
            node.frameTime = 0;
            *out++ = int32_t((uint32_t(node.nextSibling) & 0xFFFF) << 16 | (uint32_t(node.firstChild) & 0xFFFF));
        }
    }
    m_streamCount = int32_t(out - m_stream);
}
