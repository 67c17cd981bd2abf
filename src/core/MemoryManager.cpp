#include "core/MemoryManager.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <unordered_map>

#include "core/Console.h"
#include "core/Format_Number.h"
#include "core/Thread_Lock.h"
#include "os/OS_Exit.h"
#include "os/OS_MessageBox.h"

namespace {

// ---- Pool geometry ----

constexpr uint32_t kClassCount = 5;
constexpr uint32_t kLargestPooled = 128;

struct PoolGeometry {
    uint32_t classSize;
    uint32_t dataArea;
    uint32_t nodes;
};

// A chunk is one link word, the data area and one class size of slack. On 64-bit the link words
// (chunk links and free-list links) are pointer-sized; the node counts stay those of a 4-byte link,
// which still fit because the first node starts at most one class size past the link word.
constexpr PoolGeometry kGeometry[kClassCount] = {
    {8, 131072, 16383}, {16, 262144, 16383}, {32, 262144, 8191}, {64, 524288, 8191}, {128, 524288, 4095},
};
constexpr uint32_t kLinkBytes = sizeof(void*);

// Smallest class index for sizes 1..128, looked up by (size - 1) / 8.
constexpr uint8_t kClassBySize[16] = {0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
uint32_t ClassOf(uint32_t size) { return kClassBySize[(size - 1) >> 3]; }

uint32_t ChunkBytes(uint32_t c) { return kLinkBytes + kGeometry[c].dataArea + kGeometry[c].classSize; }

// Chunks are placed on 1 MiB boundaries (each is smaller), so a chunk's first node lies at a fixed
// offset: the first class-aligned address strictly above the end of the link word.
uint32_t FirstNodeOffset(uint32_t c) {
    uint32_t cs = kGeometry[c].classSize;
    return (kLinkBytes + cs) & ~(cs - 1);
}

// ---- Which chunk an address belongs to ----
// Free must learn whether a pointer is a pool node without reading memory in front of it, and
// without the manager's lock on its fast path. Every 1 MiB region that holds a chunk is marked with
// its class in a two-level table; entries are written once under the lock and never cleared
// (chunks are never returned), so reading them needs no lock. User-space addresses on x86-64 and
// AArch64 Linux fit in 48 bits.

constexpr unsigned kRegionShift = 20;
constexpr uintptr_t kRegionBytes = uintptr_t(1) << kRegionShift;
constexpr unsigned kAddressBits = 48;
constexpr unsigned kLeafBits = 14;
constexpr unsigned kTopBits = kAddressBits - kRegionShift - kLeafBits;
constexpr uintptr_t kLeafMask = (uintptr_t(1) << kLeafBits) - 1;

using RegionLeaf = std::atomic<uint8_t>;  // 0 = no chunk, else class index + 1
std::atomic<RegionLeaf*> g_regionTop[size_t(1) << kTopBits];

int RegionClass(uintptr_t a) {
    uintptr_t region = a >> kRegionShift;
    if (region >> (kTopBits + kLeafBits)) return -1;
    RegionLeaf* leaf = g_regionTop[region >> kLeafBits].load(std::memory_order_acquire);
    if (!leaf) return -1;
    return int(leaf[region & kLeafMask].load(std::memory_order_acquire)) - 1;
}

// The class index of the pool node that starts at `p`, or -1.
int NodeClass(const void* p) {
    uintptr_t a = uintptr_t(p);
    int c = RegionClass(a);
    if (c < 0) return -1;
    uint32_t cs = kGeometry[c].classSize;
    uintptr_t offset = a & (kRegionBytes - 1);
    if (offset < FirstNodeOffset(c)) return -1;
    offset -= FirstNodeOffset(c);
    // A product, not a quotient: the class size is not known at compile time, and a division
    // here would cost more than the rest of a small free.
    if ((offset & (cs - 1)) || offset >= uintptr_t(kGeometry[c].nodes) * cs) return -1;
    return c;
}

// True for any address in a chunk's data area, node start or not.
bool InChunk(uintptr_t a) {
    int c = RegionClass(a);
    uintptr_t offset = a & (kRegionBytes - 1);
    return c >= 0 && offset >= kLinkBytes && offset < kLinkBytes + kGeometry[c].dataArea;
}

// ---- State ----

struct MemoryBlockHeader {
    uint32_t size;
    uint32_t marker1;
    uint32_t marker2;
    uint32_t reserved;
};
static_assert(sizeof(MemoryBlockHeader) == 16);
constexpr uint32_t kMarker1 = 0xDEADC0DE;
constexpr uint32_t kMarker2 = 0xBAADB00B;
constexpr uint32_t kBackOffsetFlag = 0x80000000u;
constexpr uint32_t kBackOffsetLimit = 0x2000;

struct MemoryPool {
    void* chunkHead;  // each chunk's link word points to the chunk made before it
    void* freeHead;   // each free node's first word points to the next free node
    uint32_t used;
    uint32_t free;
};

constexpr size_t kStagingBytes = 0x100000;
constexpr size_t kRecordBytes = 16384;
constexpr size_t kEventBytes = 512;
constexpr size_t kFixedAllocBody = 24;
constexpr size_t kFramePairBytes = 8;
constexpr uint32_t kFrameCapacity = kRecordBytes / kFramePairBytes;
constexpr size_t kMaxTraceName = 2047;

struct MemLog {
    std::string fileName;
    std::unique_ptr<uint8_t[]> staging{new uint8_t[kStagingBytes]};
    size_t staged = 0;
    uint8_t record[kRecordBytes];
    size_t recordLength = 0;
    bool building = false;  // a record is being built: allocations it makes are not traced
    // Keyed by the exact text: names that merely hash alike must not share an id.
    std::unordered_map<std::string, int32_t> names;
    int32_t nextNameId = 0;
    MemLogFrame frames[kFrameCapacity];
};

constexpr int32_t kCallStackEntries = 32;

struct ManagerState {
    CMutex mutex{"MemoryManagerMutex"};
    MemoryPool pools[kClassCount]{};
    std::set<uintptr_t> largeBlocks;  // the caller's pointers of live large blocks
    uint64_t totalUsed = 0;           // bytes of live large blocks; shown as a signed 32-bit count
    uint64_t peakUsed = 0;            // the most totalUsed has been since the last ResetPeak
    std::atomic<bool> headless{false};
    std::atomic<uint64_t> systemLimit{0};
    MemLog* log = nullptr;
    MemLog_BuiltinNameFn builtinName = nullptr;
    MemLog_FramesFn frames = nullptr;
    const char* callNames[kCallStackEntries]{};
    int32_t callDepth = 0;
};

// Made on first use and never destroyed: static destructors elsewhere may still free blocks.
ManagerState& State() {
    static ManagerState* state = new ManagerState;
    return *state;
}

// Read on every allocation: whether records must be written, which takes the lock.
std::atomic<bool> g_traceOn{false};
bool TraceOn() { return g_traceOn.load(std::memory_order_relaxed); }

class ManagerLock {
public:
    explicit ManagerLock(ManagerState& s) : m_mutex(s.mutex) { m_mutex.Lock(); }
    ~ManagerLock() { m_mutex.Unlock(); }
    ManagerLock(const ManagerLock&) = delete;
    ManagerLock& operator=(const ManagerLock&) = delete;

private:
    CMutex& m_mutex;
};

// ---- The system allocator ----

bool SystemAllows(size_t bytes) {
    uint64_t limit = State().systemLimit.load();
    return limit == 0 || bytes <= limit;
}

void* SystemAlloc(size_t bytes) { return SystemAllows(bytes) ? std::malloc(bytes) : nullptr; }

void* SystemAllocChunk(size_t bytes) {
    void* chunk = nullptr;
    if (!SystemAllows(bytes) || posix_memalign(&chunk, kRegionBytes, bytes) != 0) return nullptr;
    return chunk;
}

// ---- Pools ----

void* LoadLink(const void* node) {
    void* next;
    std::memcpy(&next, node, sizeof next);
    return next;
}

void StoreLink(void* node, void* next) { std::memcpy(node, &next, sizeof next); }

void LinkFree(MemoryPool& pool, void* node) {
    StoreLink(node, pool.freeHead);
    pool.freeHead = node;
    ++pool.free;
}

void* PopNode(MemoryPool& pool) {
    void* node = pool.freeHead;
    pool.freeHead = LoadLink(node);
    --pool.free;
    ++pool.used;
    return node;
}

void PushNode(MemoryPool& pool, void* node) {
    LinkFree(pool, node);
    --pool.used;
}

void MarkRegion(uintptr_t chunk, uint32_t c) {
    uintptr_t region = chunk >> kRegionShift;
    std::atomic<RegionLeaf*>& slot = g_regionTop[region >> kLeafBits];
    RegionLeaf* leaf = slot.load(std::memory_order_acquire);
    if (!leaf) {
        leaf = new (std::nothrow) RegionLeaf[kLeafMask + 1]();
        if (!leaf) OutOfMemory_Handler(uint32_t(sizeof(RegionLeaf) * (kLeafMask + 1)));
        slot.store(leaf, std::memory_order_release);
    }
    leaf[region & kLeafMask].store(uint8_t(c + 1), std::memory_order_release);
}

void CreateChunk(ManagerState& s, uint32_t c) {
    const PoolGeometry& g = kGeometry[c];
    uint32_t bytes = ChunkBytes(c);
    auto* chunk = static_cast<char*>(SystemAllocChunk(bytes));
    // A chunk beyond the table's reach cannot be told apart from foreign memory; none is ever
    // placed there, so treat it as memory we cannot have.
    if (!chunk || (uintptr_t(chunk) >> kAddressBits)) OutOfMemory_Handler(bytes);
    std::memset(chunk + kLinkBytes, 'x', bytes - kLinkBytes);
    MemoryPool& pool = s.pools[c];
    StoreLink(chunk, pool.chunkHead);
    pool.chunkHead = chunk;
    // Pushed in address order, so the highest-addressed node is handed out first.
    char* node = chunk + FirstNodeOffset(c);
    for (uint32_t i = 0; i < g.nodes; ++i, node += g.classSize) LinkFree(pool, node);
    MarkRegion(uintptr_t(chunk), c);
}

void* PoolTake(ManagerState& s, uint32_t c) {
    if (!s.pools[c].freeHead) CreateChunk(s, c);
    return PopNode(s.pools[c]);
}

// ---- Per-thread node caches ----
// Each thread keeps a few free nodes of every class so that the common small allocate and free
// need neither the lock nor a walk. A cache takes nodes from its pool in free-list order and
// hands them out in that order; it gives its nodes back when it overflows and when its thread
// ends. While the trace is on every request goes through the lock, so records stay in order.

constexpr uint32_t kCacheCapacity = 256;
constexpr uint32_t kCacheBatch = 64;

enum CacheState : uint8_t { kCacheFresh, kCacheLive, kCacheRetired };

// Plain data, so that a thread's first touch costs nothing; the drain below is registered apart.
struct ThreadCache {
    void* nodes[kClassCount][kCacheCapacity];
    uint32_t count[kClassCount];
    CacheState state;
};
thread_local ThreadCache t_cache;

void CacheReturn(ThreadCache& tc, uint32_t c, uint32_t n) {
    ManagerState& s = State();
    ManagerLock lock(s);
    for (uint32_t i = 0; i < n; ++i) PushNode(s.pools[c], tc.nodes[c][i]);
    tc.count[c] -= n;
    std::memmove(tc.nodes[c], tc.nodes[c] + n, tc.count[c] * sizeof(void*));
}

struct CacheDrain {
    ~CacheDrain() {
        for (uint32_t c = 0; c < kClassCount; ++c) CacheReturn(t_cache, c, t_cache.count[c]);
        // Later frees on this thread (other thread-local destructors) go straight to the pools.
        t_cache.state = kCacheRetired;
    }
};

// False when the thread is already ending and must use the pools directly.
bool CacheUsable(ThreadCache& tc) {
    if (tc.state == kCacheFresh) {
        static thread_local CacheDrain drain;
        (void)drain;
        tc.state = kCacheLive;
    }
    return tc.state == kCacheLive;
}

void* CacheRefillAndTake(ThreadCache& tc, uint32_t c) {
    ManagerState& s = State();
    ManagerLock lock(s);
    if (!CacheUsable(tc)) return PoolTake(s, c);
    MemoryPool& pool = s.pools[c];
    if (!pool.freeHead) CreateChunk(s, c);
    uint32_t n = pool.free < kCacheBatch ? pool.free : kCacheBatch;
    // The first node taken goes on top of the cache, so it is the next one handed out.
    for (uint32_t i = n; i > 0; --i) tc.nodes[c][i - 1] = PopNode(pool);
    tc.count[c] = n - 1;
    return tc.nodes[c][n - 1];
}

void* CacheTake(uint32_t c) {
    ThreadCache& tc = t_cache;
    if (tc.state == kCacheLive && tc.count[c]) return tc.nodes[c][--tc.count[c]];
    return CacheRefillAndTake(tc, c);
}

void CacheGive(uint32_t c, void* node) {
    ThreadCache& tc = t_cache;
    if (tc.state == kCacheLive && tc.count[c] < kCacheCapacity) {
        tc.nodes[c][tc.count[c]++] = node;
        return;
    }
    if (!CacheUsable(tc)) {
        ManagerState& s = State();
        ManagerLock lock(s);
        PushNode(s.pools[c], node);
        return;
    }
    if (tc.count[c] == kCacheCapacity) CacheReturn(tc, c, kCacheCapacity / 2);
    tc.nodes[c][tc.count[c]++] = node;
}

// ---- Large blocks ----

MemoryBlockHeader* HeaderOf(uintptr_t block) { return reinterpret_cast<MemoryBlockHeader*>(block) - 1; }

// When the system refuses, the process ends with the report, or with `orNull` the answer is null.
void* LargeAlloc(ManagerState& s, uint32_t size, bool orNull) {
    if (size > UINT32_MAX - sizeof(MemoryBlockHeader)) return nullptr;
    auto* header = static_cast<MemoryBlockHeader*>(SystemAlloc(size + sizeof(MemoryBlockHeader)));
    if (!header && orNull) return nullptr;
    if (!header) OutOfMemory_Handler(size);
    *header = {size, kMarker1, kMarker2, 0};
    s.largeBlocks.insert(uintptr_t(header + 1));
    s.totalUsed += size;
    if (s.totalUsed > s.peakUsed) s.peakUsed = s.totalUsed;
    return header + 1;
}

void LargeFree(ManagerState& s, std::set<uintptr_t>::iterator it) {
    MemoryBlockHeader* header = HeaderOf(*it);
    s.totalUsed -= header->size;
    s.largeBlocks.erase(it);
    std::free(header);
}

// Grows a live large block through the system's reallocation, which moves a big block by
// remapping its pages rather than copying them; the new bytes are cleared. Null, the block left
// as it was, when the system refuses.
void* LargeGrow(ManagerState& s, uintptr_t block, uint32_t size) {
    MemoryBlockHeader* header = HeaderOf(block);
    const uint32_t old = header->size;
    if (size > UINT32_MAX - sizeof(MemoryBlockHeader) || !SystemAllows(size + sizeof(MemoryBlockHeader))) return nullptr;
    auto* grown = static_cast<MemoryBlockHeader*>(std::realloc(header, size + sizeof(MemoryBlockHeader)));
    if (!grown) return nullptr;
    s.largeBlocks.erase(block);
    s.largeBlocks.insert(uintptr_t(grown + 1));
    grown->size = size;
    s.totalUsed += size - old;
    if (s.totalUsed > s.peakUsed) s.peakUsed = s.totalUsed;
    std::memset(reinterpret_cast<uint8_t*>(grown + 1) + old, 0, size - old);
    return grown + 1;
}

// The live large block whose memory (header included) holds `a`, or 0.
uintptr_t EnclosingLargeBlock(const ManagerState& s, uintptr_t a) {
    auto next = s.largeBlocks.upper_bound(a);
    if (next != s.largeBlocks.end() && a >= *next - sizeof(MemoryBlockHeader)) return *next;
    if (next == s.largeBlocks.begin()) return 0;
    uintptr_t block = *--next;
    return a < block + HeaderOf(block)->size ? block : 0;
}

// An interior pointer of a live large block whose preceding word is its back offset. The word is
// read only once it is known to lie inside that block.
bool IsBackOffsetForm(const ManagerState& s, uintptr_t a) {
    uintptr_t block = EnclosingLargeBlock(s, a);
    if (!block || a <= block) return false;
    uint32_t word;
    std::memcpy(&word, reinterpret_cast<const void*>(a - sizeof word), sizeof word);
    uintptr_t offset = a - block;
    return (word & kBackOffsetFlag) && offset < kBackOffsetLimit && (word & ~kBackOffsetFlag) == offset;
}

// What a block handed out by the manager holds; false for anything else. Back-offset pointers are
// among the others: no block of ours starts there, so none can grow.
bool BlockCapacity(const void* p, uint32_t* capacity) {
    if (int c = NodeClass(p); c >= 0) {
        *capacity = kGeometry[c].classSize;
        return true;
    }
    ManagerState& s = State();
    ManagerLock lock(s);
    if (!s.largeBlocks.count(uintptr_t(p))) return false;
    *capacity = HeaderOf(uintptr_t(p))->size;
    return true;
}

// ---- The trace ----

void PutU32(uint8_t* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(v >> (8 * i));
}

void PutU64(uint8_t* out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out[i] = uint8_t(v >> (8 * i));
}

// The record's address field is 32 bits wide: it keeps the low 32 bits of the address.
uint32_t AddressWord(const void* p) { return uint32_t(uintptr_t(p)); }

void LogWriteFile(const MemLog& log, const void* bytes, size_t n) {
    FILE* f = std::fopen(log.fileName.c_str(), "ab");
    if (!f) return;
    std::fwrite(bytes, 1, n, f);
    std::fclose(f);
}

void LogFlush(MemLog& log) {
    if (log.staged) LogWriteFile(log, log.staging.get(), log.staged);
    log.staged = 0;
}

void LogStage(MemLog& log, const void* part, size_t n) {
    if (log.staged + n >= kStagingBytes) LogFlush(log);
    if (n >= kStagingBytes) {
        LogWriteFile(log, part, n);
        return;
    }
    std::memcpy(log.staging.get() + log.staged, part, n);
    log.staged += n;
}

void LogStageRecord(MemLog& log, const char* tag, const void* body, size_t length) {
    uint8_t head[8];
    std::memcpy(head, tag, 4);
    PutU32(head + 4, uint32_t(length));
    LogStage(log, head, sizeof head);
    LogStage(log, body, length);
}

int32_t LogNameId(MemLog& log, const char* name) {
    if (!name) return -1;
    auto [it, added] = log.names.try_emplace(name, log.nextNameId);
    if (added) {
        ++log.nextNameId;
        LogStageRecord(log, "NAME", name, std::strlen(name));
    }
    return it->second;
}

// Returns false when the part does not fit and is dropped.
bool RecordAppend(MemLog& log, const void* part, size_t n) {
    if (log.recordLength + n > kRecordBytes) return false;
    std::memcpy(log.record + log.recordLength, part, n);
    log.recordLength += n;
    return true;
}

const char* CurrentCallName(const ManagerState& s) {
    return s.callDepth >= 1 && s.callDepth < kCallStackEntries ? s.callNames[s.callDepth] : nullptr;
}

// Returns how many parts of the record were dropped, for the caller to report once it has let go
// of the lock (a console may take locks of its own and allocate inside them).
uint32_t TraceAlloc(ManagerState& s, const void* p, uint32_t size) {
    MemLog* log = s.log;
    if (!log || log->building) return 0;
    log->building = true;
    int32_t context = -1;
    uint32_t depth = 0;
    if (Thread_IsMainThread()) {
        const char* name = s.builtinName ? s.builtinName() : nullptr;
        context = LogNameId(*log, name ? name : CurrentCallName(s));
        if (s.frames) depth = s.frames(log->frames, kFrameCapacity);
    }
    uint8_t fixed[kFixedAllocBody];
    PutU32(fixed, 0);
    PutU32(fixed + 4, AddressWord(p));
    PutU64(fixed + 8, size);
    PutU32(fixed + 16, uint32_t(context));
    PutU32(fixed + 20, depth);
    log->recordLength = 0;
    RecordAppend(*log, fixed, sizeof fixed);
    uint32_t dropped = 0;
    for (uint32_t i = 0; i < depth && i < kFrameCapacity; ++i) {
        uint8_t pair[kFramePairBytes];
        PutU32(pair, uint32_t(LogNameId(*log, log->frames[i].scriptName)));
        PutU32(pair + 4, uint32_t(log->frames[i].line));
        if (!RecordAppend(*log, pair, sizeof pair)) ++dropped;
    }
    LogStageRecord(*log, "ALLC", log->record, log->recordLength);
    log->building = false;
    return dropped;
}

void TraceFree(ManagerState& s, const void* p) {
    MemLog* log = s.log;
    if (!log || log->building) return;
    uint8_t body[8];
    PutU32(body, 0);
    PutU32(body + 4, AddressWord(p));
    LogStageRecord(*log, "FREE", body, sizeof body);
}

const char* FindTraceFileName(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] && std::strcmp(argv[i], "-memlog") == 0 && argv[i + 1] && *argv[i + 1]) return argv[i + 1];
    }
    return nullptr;
}

// ---- Out of memory ----

std::atomic<bool> g_reportingOutOfMemory{false};
thread_local bool t_reportingOutOfMemory = false;

// Only a test's exit handler, which unwinds out of OS_Exit, ends a report; a real exit does not
// come back.
struct OutOfMemoryReport {
    ~OutOfMemoryReport() {
        t_reportingOutOfMemory = false;
        g_reportingOutOfMemory.store(false);
    }
};

// Straight to standard output from a buffer on the stack, whatever the consoles are set to: the
// consoles format into strings, and memory has run out.
void WriteOutOfMemoryLine(uint32_t size) {
    char line[64];
    const int length =
        std::snprintf(line, sizeof line, "Out of Memory allocating %lld bytes\n", static_cast<long long>(size));
    std::fflush(stdout);
    for (size_t done = 0; length > 0 && done < size_t(length);) {
        const ssize_t written = write(STDOUT_FILENO, line + done, size_t(length) - done);
        if (written > 0) done += size_t(written);
        else if (written == 0 || errno != EINTR) break;
    }
}

// `new` does not tell its handler how much it asked for.
void OutOfMemory_NewHandler() { OutOfMemory_Handler(0); }

struct StaticInitRunner {
    StaticInitRunner() { MemoryManager_StaticInit(); }
} g_staticInitRunner;

// ---- Allocation ----

void* AllocBlock(uint32_t size, bool clear, bool orNull) {
    if (size == 0) return nullptr;
    if (size <= kLargestPooled && !TraceOn()) {
        uint32_t c = ClassOf(size);
        void* node = CacheTake(c);
        if (clear) std::memset(node, 0, kGeometry[c].classSize);
        return node;
    }
    ManagerState& s = State();
    void* p;
    uint32_t dropped;
    {
        ManagerLock lock(s);
        bool pooled = size <= kLargestPooled;
        p = pooled ? PoolTake(s, ClassOf(size)) : LargeAlloc(s, size, orNull);
        if (!p) return nullptr;
        if (clear) std::memset(p, 0, pooled ? kGeometry[ClassOf(size)].classSize : size);
        dropped = TraceAlloc(s, p, size);
    }
    for (; dropped; --dropped) dbg_printf("block too big (> 16384 bytes)\n");
    return p;
}

void* ReallocBlock(void* p, uint32_t size, bool orNull) {
    if (!p) return size ? AllocBlock(size, true, orNull) : nullptr;
    uint32_t capacity;
    if (!BlockCapacity(p, &capacity)) {
        dbg_printf("Why are we reallocing a block that we didn't alloc?!\n");
        return nullptr;
    }
    if (capacity >= size) return p;
    if (capacity > kLargestPooled && !TraceOn()) {
        ManagerState& s = State();
        ManagerLock lock(s);
        if (void* grown = LargeGrow(s, uintptr_t(p), size)) return grown;
    }
    void* grown = AllocBlock(size, false, orNull);
    if (!grown) return nullptr;
    std::memcpy(grown, p, capacity);
    // The copy covers the old bytes, so only the new ones are cleared: a block grown step by step
    // is then written about once per growth instead of twice.
    uint32_t grownCapacity = size;
    BlockCapacity(grown, &grownCapacity);
    std::memset(static_cast<uint8_t*>(grown) + capacity, 0, grownCapacity - capacity);
    MemoryManager_Free(p);
    return grown;
}

}  // namespace

void* MemoryManager_Alloc(uint32_t size, const char*, int32_t, bool clear) { return AllocBlock(size, clear, false); }

void MemoryManager_Free(void* p) {
    if (!p) return;
    int c = NodeClass(p);
    if (c >= 0 && !TraceOn()) {
        CacheGive(uint32_t(c), p);
        return;
    }
    ManagerState& s = State();
    ManagerLock lock(s);
    TraceFree(s, p);
    if (c >= 0) {
        PushNode(s.pools[c], p);
        return;
    }
    auto it = s.largeBlocks.find(uintptr_t(p));
    if (it != s.largeBlocks.end()) {
        LargeFree(s, it);
        return;
    }
    // Inside memory the manager owns but not a block it handed out (a back-offset pointer among
    // them): nothing to release. Anything else came from the system allocator directly.
    if (InChunk(uintptr_t(p)) || EnclosingLargeBlock(s, uintptr_t(p))) return;
    std::free(p);
}

void* MemoryManager_Realloc(void* p, uint32_t size, const char*, int32_t) { return ReallocBlock(p, size, false); }

void* MemoryManager_TryRealloc(void* p, uint32_t size, const char*, int32_t) { return ReallocBlock(p, size, true); }

void* MemoryManager_ReallocInPlace(void** pp, uint32_t size, const char* file, int32_t line) {
    // On failure the caller keeps its block instead of losing the only pointer to it.
    void* result = MemoryManager_Realloc(*pp, size, file, line);
    if (result) *pp = result;
    return result;
}

bool MemoryManager_IsAllocated(const void* p) {
    if (!p) return false;
    ManagerState& s = State();
    ManagerLock lock(s);
    return s.largeBlocks.count(uintptr_t(p)) || IsBackOffsetForm(s, uintptr_t(p));
}

void MemoryManager_PrintTotal() {
    uint32_t total;
    {
        ManagerState& s = State();
        ManagerLock lock(s);
        total = uint32_t(s.totalUsed);
    }
    dbg_printf("Total memory used = %d(0x%08lx) bytes\n", int32_t(total), static_cast<unsigned long>(total));
}

// ---- Start-up and settings ----

void MemoryManager_StaticInit() {
    // The C allocator has no failure hook on Linux; the manager checks its own system requests.
    std::set_new_handler(OutOfMemory_NewHandler);
    State();
}

void MemoryManager_Init(int argc, char** argv) {
    const char* name = FindTraceFileName(argc, argv);
    if (!name) return;
    std::string fileName(name, strnlen(name, kMaxTraceName));
    ManagerState& s = State();
    {
        ManagerLock lock(s);
        if (s.log) return;
        if (FILE* f = std::fopen(fileName.c_str(), "wb")) {
            std::fclose(f);
            s.log = new MemLog;
            s.log->fileName = fileName;
            g_traceOn.store(true);
            OS_AddExitFlush(MemLog_Flush);
            return;
        }
    }
    dbg_printf("Unable to create memory log %s\n", fileName.c_str());
}

void MemoryManager_SetHeadless(bool headless) { State().headless.store(headless); }

void MemoryManager_Reset() {
    ManagerState& s = State();
    ManagerLock lock(s);
    s.headless.store(false);
    s.systemLimit.store(0);
    s.callDepth = 0;
}

void OutOfMemory_Handler(uint32_t size) {
    // Memory failing again while this is reported (the box, a console flush) must end the
    // process here rather than come back in: the line is out already.
    if (t_reportingOutOfMemory) std::_Exit(-1);
    t_reportingOutOfMemory = true;
    // Another thread is reporting and will end the process.
    if (g_reportingOutOfMemory.exchange(true)) {
        for (;;) pause();
    }
    OutOfMemoryReport report;
    WriteOutOfMemoryLine(size);
    if (!State().headless.load()) OS_ShowMessageBox("Fatal Memory Error", "Out of Memory!");
    OS_Exit(-1);
}

// ---- The trace ----

void MemLog_SetContextSources(MemLog_BuiltinNameFn builtinName, MemLog_FramesFn frames) {
    ManagerState& s = State();
    ManagerLock lock(s);
    s.builtinName = builtinName;
    s.frames = frames;
}

void MemLog_Event(const char* format, ...) {
    if (!TraceOn()) return;
    va_list args;
    va_start(args, format);
    std::string text = Format_VPrintf(format, args);
    va_end(args);
    if (text.size() > kEventBytes - 1) text.resize(kEventBytes - 1);
    ManagerState& s = State();
    ManagerLock lock(s);
    if (s.log && !s.log->building) LogStageRecord(*s.log, "EVNT", text.data(), text.size());
}

void MemLog_Flush() {
    ManagerState& s = State();
    ManagerLock lock(s);
    if (s.log) LogFlush(*s.log);
}

void MemLog_Close() {
    ManagerState& s = State();
    ManagerLock lock(s);
    if (!s.log) return;
    LogFlush(*s.log);
    delete s.log;
    s.log = nullptr;
    g_traceOn.store(false);
}

int32_t CallStack_Push(const char* name) {
    if (!Thread_IsMainThread()) return 0;
    ManagerState& s = State();
    ++s.callDepth;
    if (s.callDepth < kCallStackEntries) s.callNames[s.callDepth] = name;
    return s.callDepth;
}

void CallStack_Pop() {
    ManagerState& s = State();
    // An unbalanced pop must not push the depth below the start, where pushes would be lost.
    if (Thread_IsMainThread() && s.callDepth > 0) --s.callDepth;
}

// ---- Inspection and test hooks ----

uint32_t MemoryManager_PoolClassOf(const void* p) {
    int c = NodeClass(p);
    return c < 0 ? 0 : kGeometry[c].classSize;
}

MemoryPoolInfo MemoryManager_GetPoolInfo(int classIndex) {
    if (classIndex < 0 || classIndex >= int(kClassCount)) return {};
    ManagerState& s = State();
    ManagerLock lock(s);
    const MemoryPool& pool = s.pools[classIndex];
    MemoryPoolInfo info{pool.used, pool.free, 0, pool.chunkHead};
    for (const void* chunk = pool.chunkHead; chunk; chunk = LoadLink(chunk)) ++info.chunks;
    return info;
}

void MemoryManager_SetSystemLimit(uint64_t bytes) { State().systemLimit.store(bytes); }

MemoryUsage MemoryManager_GetUsage() {
    ManagerState& s = State();
    ManagerLock lock(s);
    return {s.totalUsed, s.peakUsed};
}

uint64_t MemoryManager_BytesInUse() {
    ManagerState& s = State();
    ManagerLock lock(s);
    uint64_t bytes = s.totalUsed;
    for (uint32_t c = 0; c < kClassCount; ++c) bytes += uint64_t(s.pools[c].used) * kGeometry[c].classSize;
    return bytes;
}

void MemoryManager_ResetPeak() {
    ManagerState& s = State();
    ManagerLock lock(s);
    s.peakUsed = s.totalUsed;
}
