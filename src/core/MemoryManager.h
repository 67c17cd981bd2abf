// The allocator that every runtime object (strings, arrays, value payloads, ds structures,
// instances, buffers) comes from. Ordinary C++ containers may use the system allocator.
//
// Blocks of at most 128 bytes come from five size-class pools that never give memory back; larger
// blocks come from the system with a 16-byte MemoryBlockHeader in front. Every request names the
// caller's source file and line, which are accepted and not stored. Safe from any thread.
#pragma once
#include <cstdint>

void* MemoryManager_Alloc(uint32_t size, const char* file, int32_t line, bool clear);
void MemoryManager_Free(void* p);
// Blocks never shrink or move for a size they already hold; grown blocks keep their bytes and the
// new ones are zero. A pointer the manager did not hand out yields null and is left alone.
void* MemoryManager_Realloc(void* p, uint32_t size, const char* file, int32_t line);
void* MemoryManager_ReallocInPlace(void** pp, uint32_t size, const char* file, int32_t line);
// MemoryManager_Realloc for callers that refuse a request themselves: a large block the system
// will not give yields null, the block kept as it was, instead of the out-of-memory report.
void* MemoryManager_TryRealloc(void* p, uint32_t size, const char* file, int32_t line);
// True for a live large block (or an interior pointer in back-offset form); false for pool
// nodes, foreign pointers and null.
bool MemoryManager_IsAllocated(const void* p);
void MemoryManager_PrintTotal();

#define MM_Alloc(size, clear) MemoryManager_Alloc((size), __FILE__, __LINE__, (clear))
#define MM_Realloc(p, size) MemoryManager_Realloc((p), (size), __FILE__, __LINE__)

// ---- Start-up and settings ----

// Runs during static initialisation: installs the out-of-memory handler for `new`.
void MemoryManager_StaticInit();
// Called first thing in main: "-memlog <file>" turns the allocation trace on (once per process).
void MemoryManager_Init(int argc, char** argv);
// "-headless": out of memory is reported without a message box.
void MemoryManager_SetHeadless(bool headless);
// Back to the start-up settings: not headless, no forced failure, empty call-name stack. The
// pools, live blocks and the trace stay.
void MemoryManager_Reset();

// Writes "Out of Memory allocating <size> bytes" to standard output (whatever the consoles are set
// to, and without allocating), shows "Out of Memory!" (unless headless) and leaves the process
// with exit code -1. Running out again while reporting ends the process at once.
[[noreturn]] void OutOfMemory_Handler(uint32_t size);

// ---- The allocation trace ("-memlog") ----

// One bytecode-interpreter frame as the trace records it.
struct MemLogFrame {
    const char* scriptName;
    int32_t line;
};
// The builtin running on the main thread (null outside builtin calls).
using MemLog_BuiltinNameFn = const char* (*)();
// Fills at most `max` frames, the current one first, and returns how many the interpreter has
// (0 when it runs no script).
using MemLog_FramesFn = uint32_t (*)(MemLogFrame* frames, uint32_t max);
// The call gate and the interpreter say here how to read their state; either may be null. They
// are called on the main thread under the manager's lock, so they must take no other lock.
void MemLog_SetContextSources(MemLog_BuiltinNameFn builtinName, MemLog_FramesFn frames);

// Appends an "EVNT" record (at most 511 characters) when the trace is on.
void MemLog_Event(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the staged records to the trace file; also run when the process ends.
void MemLog_Flush();
// Flushes and ends the trace, so a later MemoryManager_Init may start a new one.
void MemLog_Close();

// The call-name stack the trace reads as context; main thread only (0 and nothing elsewhere).
int32_t CallStack_Push(const char* name);
void CallStack_Pop();

// ---- Inspection and test hooks ----

// The class size of the pool node `p` starts, or 0 when `p` is not the start of a pool node.
uint32_t MemoryManager_PoolClassOf(const void* p);

struct MemoryPoolInfo {
    uint32_t used;              // nodes off the pool's free list (handed out or cached by a thread)
    uint32_t free;              // nodes on the free list
    uint32_t chunks;            // chunks taken from the system
    const void* newestChunk;    // null before the first chunk
};
// `classIndex` 0..4 stands for the classes 8, 16, 32, 64 and 128.
MemoryPoolInfo MemoryManager_GetPoolInfo(int classIndex);

// System requests of more than `bytes` fail as if memory had run out; 0 lifts the limit.
void MemoryManager_SetSystemLimit(uint64_t bytes);

// Bytes of live large blocks, and the most there were at once since the last ResetPeak: what a
// piece of work allocated at its height.
struct MemoryUsage {
    uint64_t live;
    uint64_t peak;
};
MemoryUsage MemoryManager_GetUsage();
void MemoryManager_ResetPeak();
// Bytes handed out and not yet freed: live large blocks and the pool nodes in use, each at its
// class size (nodes a thread keeps cached count as in use). Read from the counters the manager
// keeps anyway, so allocation costs nothing more.
uint64_t MemoryManager_BytesInUse();
