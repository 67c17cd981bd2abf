/*
 * Drives the memory manager through its public calls: pool nodes for up to 128 bytes, larger
 * blocks behind a 16-byte header, growth, foreign pointers, refused requests and several threads.
 * Tests tell which path served a block from its pool class, its header words and its bytes. The
 * pools belong to the whole process and may hold nodes from earlier tests, so counts are compared
 * with a reading taken beforehand. Where running out of memory would end the process, an exit trap
 * turns the exit into an exception the test can catch, or the exit happens in a death test's child
 * process.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "common/Test_Support.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/Test_MemorySupport.h"
#include "core/Thread_Lock.h"

namespace {

// Pool classes are numbered from 0 for 8 bytes, doubling each time, so 128 bytes is class 4.
constexpr int kClass128 = 4;

// Reads one of the four 32-bit words in the 16 bytes before a block. This is meaningful only for
// blocks of more than 128 bytes: a pool node has no header there.
uint32_t HeaderWord(const void* block, int index) {
    uint32_t word;
    std::memcpy(&word, static_cast<const char*>(block) - 16 + 4 * index, sizeof word);
    return word;
}

// Checks the half-open range from..to; an empty range passes.
bool AllBytesAre(const void* p, size_t from, size_t to, unsigned char value) {
    for (size_t i = from; i < to; ++i) {
        if (static_cast<const unsigned char*>(p)[i] != value) return false;
    }
    return true;
}

// A page whose preceding page cannot be read: any peek in front of it faults.
class GuardedPage {
public:
    GuardedPage() : m_size(size_t(sysconf(_SC_PAGESIZE))) {
        m_base = static_cast<char*>(mmap(nullptr, 2 * m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        // Two pages are mapped and the first loses all access, so reading even one byte before
        // Start() faults.
        mprotect(m_base, m_size, PROT_NONE);
    }
    ~GuardedPage() { munmap(m_base, 2 * m_size); }
    char* Start() const { return m_base + m_size; }

private:
    size_t m_size;
    char* m_base;
};

}  // namespace

TEST(MemoryManager, SizesMapToTheSmallestClassThatHoldsThem) {
    struct Case {
        uint32_t size, classSize;
    };
    // The sizes sit on both sides of each class limit: 8 still fits the 8-byte class, 9 needs 16.
    for (Case c : {Case{1, 8}, {8, 8}, {9, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 64}, {64, 64}, {65, 128}, {128, 128}}) {
        void* p = MM_Alloc(c.size, false);
        EXPECT_EQ(MemoryManager_PoolClassOf(p), c.classSize) << "size " << c.size;
        EXPECT_FALSE(MemoryManager_IsAllocated(p)) << "pool nodes carry no header";
        MemoryManager_Free(p);
    }
    EXPECT_EQ(MM_Alloc(0, false), nullptr);
}

TEST(MemoryManager, LargeBlocksCarryTheHeader) {
    // 129 is the first size the pools do not serve; a pool class of 0 below means the block is not
    // a pool node.
    void* p = MM_Alloc(129, false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MemoryManager_PoolClassOf(p), 0u);
    // The header records the size asked for, without its own 16 bytes.
    EXPECT_EQ(HeaderWord(p, 0), 129u);
    EXPECT_EQ(HeaderWord(p, 1), 0xDEADC0DEu);
    EXPECT_EQ(HeaderWord(p, 2), 0xBAADB00Bu);
    EXPECT_EQ(HeaderWord(p, 3), 0u);
    EXPECT_TRUE(MemoryManager_IsAllocated(p));
    MemoryManager_Free(p);
    EXPECT_FALSE(MemoryManager_IsAllocated(p));
}

TEST(MemoryManager, AFreshChunkHandsOutItsHighestNodeFirstFilledWithX) {
    std::vector<void*> held;
    MemoryPoolInfo before = MemoryManager_GetPoolInfo(kClass128);
    const void* chunkBefore = before.newestChunk;
    void* first = nullptr;
    // Every free node, plus those a thread cache holds, goes before a chunk is made.
    for (uint32_t i = 0; i < before.free + 2 * 4096 && !first; ++i) {
        // 100 bytes come from the 128-byte class, as 128 do below, so both draw on the same chunk.
        void* p = MM_Alloc(100, false);
        held.push_back(p);
        if (MemoryManager_GetPoolInfo(kClass128).newestChunk != chunkBefore) first = p;
    }
    ASSERT_NE(first, nullptr) << "no chunk was created";
    void* second = MM_Alloc(128, false);
    held.push_back(second);
    // Nodes leave in falling address order, so nothing above the first one belongs to its chunk.
    EXPECT_EQ(static_cast<char*>(second), static_cast<char*>(first) - 128);
    EXPECT_EQ(MemoryManager_PoolClassOf(static_cast<char*>(first) + 128), 0u);
    // The first pointer-sized bytes are left out; the fill is expected only behind them.
    EXPECT_TRUE(AllBytesAre(first, sizeof(void*), 128, 'x'));
    for (void* p : held) MemoryManager_Free(p);
}

TEST(MemoryManager, ClearZeroesAReusedNode) {
    void* dirty = MM_Alloc(64, false);
    // The pattern makes sure that zeros found later come from the clearing and not from a node
    // that was zero already.
    std::memset(dirty, 0xAB, 64);
    MemoryManager_Free(dirty);
    void* clean = MM_Alloc(64, true);
    EXPECT_EQ(clean, dirty) << "the node just freed is the next one out";
    EXPECT_TRUE(AllBytesAre(clean, 0, 64, 0));
    MemoryManager_Free(clean);
}

TEST(MemoryManager, ReallocNeverShrinksOrMovesForSizesAlreadyHeld) {
    void* small = MM_Alloc(10, false);
    void* large = MM_Alloc(500, false);
    // The 10-byte block sits in a 16-byte node, so any size up to 16 is already held. Size 0
    // returns the block as well: it does not free it.
    for (uint32_t size : {0u, 1u, 16u}) EXPECT_EQ(MM_Realloc(small, size), small) << size;
    for (uint32_t size : {0u, 129u, 500u}) EXPECT_EQ(MM_Realloc(large, size), large) << size;
    MemoryManager_Free(small);
    MemoryManager_Free(large);
}

TEST(MemoryManager, ReallocGrowthKeepsTheBytesAndZeroesTheRest) {
    struct Case {
        uint32_t from, to, expectedClass;
    };
    // The three cases grow from one pool class to another, from a pool to a headed block, and from
    // one headed block to a larger one.
    for (Case c : {Case{16, 20, 32}, {128, 200, 0}, {300, 5000, 0}}) {
        auto* p = static_cast<unsigned char*>(MM_Alloc(c.from, false));
        std::memset(p, 0x5A, c.from);
        auto* q = static_cast<unsigned char*>(MM_Realloc(p, c.to));
        ASSERT_NE(q, nullptr);
        EXPECT_NE(q, p);
        EXPECT_EQ(MemoryManager_PoolClassOf(q), c.expectedClass);
        EXPECT_TRUE(AllBytesAre(q, 0, c.from, 0x5A)) << c.from << "->" << c.to;
        EXPECT_TRUE(AllBytesAre(q, c.from, c.to, 0)) << c.from << "->" << c.to;
        MemoryManager_Free(q);
    }
}

TEST(MemoryManager, ReallocOfNullIsAZeroFilledAlloc) {
    EXPECT_EQ(MM_Realloc(nullptr, 0), nullptr);
    for (uint32_t size : {64u, 1000u}) {
        // A block of the same size is dirtied and freed first, so that a reused block would show
        // stale bytes if the null case did not clear.
        void* dirty = MM_Alloc(size, false);
        std::memset(dirty, 0xCD, size);
        MemoryManager_Free(dirty);
        void* p = MM_Realloc(nullptr, size);
        EXPECT_TRUE(AllBytesAre(p, 0, size, 0)) << size;
        MemoryManager_Free(p);
    }
}

TEST(MemoryManager, ReallocInPlaceStoresTheGrownBlockAndKeepsItOnFailure) {
    void* block = MM_Alloc(8, false);
    // The function gets the address of the caller's pointer and writes the new block there as well
    // as returning it.
    void* grown = MemoryManager_ReallocInPlace(&block, 300, __FILE__, __LINE__);
    EXPECT_EQ(block, grown);
    EXPECT_TRUE(MemoryManager_IsAllocated(block));
    // A size the header cannot describe fails; the caller still holds its block.
    EXPECT_EQ(MemoryManager_ReallocInPlace(&block, 0xFFFFFFF8u, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(block, grown);
    MemoryManager_Free(block);
}

TEST(MemoryManager, FreeIgnoresNullAndReleasesSystemBlocks) {
    MemoryManager_Free(nullptr);
    // The leak checker reports this block unless the manager hands it to the system allocator.
    MemoryManager_Free(std::malloc(40));
}

TEST(MemoryManager, UnknownPointersAreJudgedByTheManagersRecordsNotByPeeking) {
    memtest::ConsoleCapture console;
    GuardedPage page;
    std::memset(page.Start(), 0x11, 32);
    EXPECT_FALSE(MemoryManager_IsAllocated(page.Start()));
    EXPECT_EQ(MM_Realloc(page.Start(), 64), nullptr);
    EXPECT_EQ(console.text, "Why are we reallocing a block that we didn't alloc?!\n");
    EXPECT_TRUE(AllBytesAre(page.Start(), 0, 32, 0x11)) << "the block stays untouched";

    // Headers copied into foreign memory do not make it the manager's.
    uint32_t fake[8] = {64, 0xDEADC0DE, 0xBAADB00B, 0};
    EXPECT_FALSE(MemoryManager_IsAllocated(&fake[4]));
}

TEST(MemoryManager, PointersInsideManagedBlocksAreNeverReleased) {
    memtest::ConsoleCapture console;
    auto* large = static_cast<char*>(MM_Alloc(256, true));
    auto* node = static_cast<char*>(MM_Alloc(32, false));
    // Neither address is the start of a block, so each call must leave the manager's state alone;
    // the checks after the loop show that both blocks are still held.
    for (char* inside : {large + 8, node + 4}) {
        EXPECT_FALSE(MemoryManager_IsAllocated(inside));
        MemoryManager_Free(inside);
        EXPECT_EQ(MM_Realloc(inside, 8), nullptr);
    }
    EXPECT_TRUE(MemoryManager_IsAllocated(large));
    EXPECT_EQ(MemoryManager_PoolClassOf(node), 32u);
    MemoryManager_Free(large);
    MemoryManager_Free(node);
}

TEST(MemoryManager, BackOffsetPointersAreRecognisedAndNotFreed) {
    memtest::ConsoleCapture console;
    auto* block = static_cast<char*>(MM_Alloc(256, true));
    // The word just before an interior pointer has its top bit set and holds the distance back to
    // the block: 64 here, stored at offset 60.
    uint32_t word = 0x80000000u | 64;
    std::memcpy(block + 60, &word, sizeof word);
    char* interior = block + 64;
    EXPECT_TRUE(MemoryManager_IsAllocated(interior));
    MemoryManager_Free(interior);
    EXPECT_TRUE(MemoryManager_IsAllocated(block));
    EXPECT_EQ(MM_Realloc(interior, 512), nullptr) << "no block starts there to grow";
    // The offset must lead exactly back to the block.
    word = 0x80000000u | 60;
    std::memcpy(block + 60, &word, sizeof word);
    EXPECT_FALSE(MemoryManager_IsAllocated(interior));
    MemoryManager_Free(block);
}

TEST(MemoryManager, TotalCountsLiveLargeBlocksOnly) {
    // Reads the total from the printed line, which gives the same number in decimal and in hex.
    auto total = [] {
        memtest::ConsoleCapture console;
        MemoryManager_PrintTotal();
        int decimal = 0;
        unsigned long hex = 0;
        EXPECT_EQ(std::sscanf(console.text.c_str(), "Total memory used = %d(0x%08lx) bytes\n", &decimal, &hex), 2)
            << console.text;
        EXPECT_EQ(uint32_t(decimal), uint32_t(hex));
        return decimal;
    };
    int before = total();
    void* large = MM_Alloc(1000, false);
    void* small = MM_Alloc(100, false);
    // The large block counts with its 1000 bytes alone, without the header; the 100-byte block
    // comes from a pool and adds nothing.
    EXPECT_EQ(total(), before + 1000);
    MemoryManager_Free(large);
    EXPECT_EQ(total(), before);
    MemoryManager_Free(small);
}

TEST(MemoryManager, OverflowingSizesYieldNullWithoutTheHandler) {
    qxtest::ExitTrap trap;
    // 0xFFFFFFF0 plus the 16-byte header is exactly 2^32, which wraps to 0 in 32 bits. Such sizes
    // must give null before any request goes to the system; if the handler ran, the trap would
    // make its exit visible.
    EXPECT_EQ(MM_Alloc(0xFFFFFFF0u, false), nullptr);
    EXPECT_EQ(MM_Alloc(0xFFFFFFFFu, true), nullptr);
}

// A request the system refuses is null for TryRealloc, the block kept with its bytes, and the
// process goes on; small blocks still come from the pools.
TEST(MemoryManager, TryReallocYieldsNullWhereTheSystemRefuses) {
    memtest::SettingsGuard settings;
    qxtest::ExitTrap trap;
    MemoryManager_SetHeadless(true);
    auto* block = static_cast<uint8_t*>(MM_Alloc(200, true));
    block[199] = 7;
    // The small class's pool page is taken while the system still gives pages.
    MemoryManager_Free(MM_Alloc(100, false));
    // From here on system requests above 4096 bytes are refused: 5000 fails, while 4000 plus the
    // header still fits.
    MemoryManager_SetSystemLimit(4096);
    EXPECT_EQ(MemoryManager_TryRealloc(nullptr, 5000, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(MemoryManager_TryRealloc(block, 5000, __FILE__, __LINE__), nullptr);
    EXPECT_TRUE(MemoryManager_IsAllocated(block));
    EXPECT_EQ(block[199], 7);
    void* small = MemoryManager_TryRealloc(nullptr, 100, __FILE__, __LINE__);
    EXPECT_NE(small, nullptr);
    auto* grown = static_cast<uint8_t*>(MemoryManager_TryRealloc(block, 4000, __FILE__, __LINE__));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown[199], 7);
    EXPECT_EQ(grown[3999], 0);
    MemoryManager_Free(grown);
    MemoryManager_Free(small);
}

TEST(MemoryManager, ForcedAllocationFailureReportsAndExitsWithMinusOne) {
    memtest::SettingsGuard settings;
    qxtest::ExitTrap trap;
    MemoryManager_SetHeadless(true);
    MemoryManager_SetSystemLimit(4096);
    struct Case {
        uint32_t size;
        const char* line;
    };
    // The limit includes the header: 4081 + 16 = 4097 is just over 4096, while the 4080 bytes
    // asked for after the loop come to exactly 4096.
    for (Case c : {Case{5000, "Out of Memory allocating 5000 bytes\n"}, {4081, "Out of Memory allocating 4081 bytes\n"}}) {
        memtest::ConsoleCapture console;
        testing::internal::CaptureStdout();
        try {
            MM_Alloc(c.size, false);
            ADD_FAILURE() << "the allocation of " << c.size << " returned";
        } catch (const qxtest::ExitCalled& e) {
            EXPECT_EQ(e.code, -1);
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        EXPECT_EQ(console.text, "") << "the consoles format into strings: not while memory has run out";
    }
    // Below the limit the manager goes on working: the lock was not left held.
    void* p = MM_Alloc(4080, false);
    EXPECT_TRUE(MemoryManager_IsAllocated(p));
    MemoryManager_Free(p);
}

TEST(MemoryManager, FailedNewEndsInTheSameHandler) {
    memtest::SettingsGuard settings;
    qxtest::ExitTrap trap;
    MemoryManager_SetHeadless(true);
    std::new_handler handler = std::get_new_handler();
    ASSERT_NE(handler, nullptr);
    // Headless runs have their console echo off: the line goes to standard output all the same.
    Console_SetEcho(false);
    testing::internal::CaptureStdout();
    try {
        // The handler is called directly instead of making a real new fail. A new-handler gets no
        // arguments and cannot know the size, hence 0 bytes in the line.
        handler();
        ADD_FAILURE() << "the handler returned";
    } catch (const qxtest::ExitCalled& e) {
        EXPECT_EQ(e.code, -1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Out of Memory allocating 0 bytes\n");
    Console_Reset();
}

namespace {
// What the exit's console flush does when it runs out of memory too.
void FlushRunningOutOfMemory() { OutOfMemory_Handler(77); }
}  // namespace

// Running out again while reporting (the box, the console flush on the way out) must end the
// process with -1 instead of entering the handler over and over.
TEST(MemoryManagerDeathTest, FailingAgainWhileReportingEndsTheProcess) {
    // The threadsafe style starts the test program afresh for the child instead of running on in a
    // plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The first handler call leads to the exit flush, which calls the handler again. An exit code
    // of -1 arrives as 255 because only its low 8 bits are kept.
    EXPECT_EXIT(
        {
            MemoryManager_SetHeadless(true);
            OS_AddExitFlush(FlushRunningOutOfMemory);
            OutOfMemory_Handler(12);
        },
        testing::ExitedWithCode(255), "");
}

namespace {
struct SharedBlocks {
    std::vector<void*> toFree;  // made by the main thread, freed by a worker
};

// Frees blocks made by the main thread, then fills, checks and frees its own for 50 rounds. It
// returns 1 on a damaged block, which the test reads as the exit code.
int32_t AllocateAndCheck(CThread* thread) {
    auto* shared = static_cast<SharedBlocks*>(thread->UserData());
    for (void* p : shared->toFree) MemoryManager_Free(p);
    // Each block is filled with its own size; another thread writing into it would show.
    auto sizeOf = [](uint32_t round, uint32_t i) { return 1 + (i * 37 + round) % 300; };
    std::vector<unsigned char*> mine(200);
    for (uint32_t round = 0; round < 50; ++round) {
        for (uint32_t i = 0; i < mine.size(); ++i) {
            uint32_t size = sizeOf(round, i);
            mine[i] = static_cast<unsigned char*>(MM_Alloc(size, false));
            std::memset(mine[i], int(size & 0xFF), size);
        }
        for (uint32_t i = 0; i < mine.size(); ++i) {
            uint32_t size = sizeOf(round, i);
            if (!AllBytesAre(mine[i], 0, size, (unsigned char)(size & 0xFF))) return 1;
            MemoryManager_Free(mine[i]);
        }
    }
    return 0;
}
}  // namespace

TEST(MemoryManager, ThreadsAllocateAndFreeEachOthersBlocksSafely) {
    constexpr int kThreads = 4;
    SharedBlocks shared[kThreads];
    for (SharedBlocks& s : shared) {
        for (uint32_t i = 0; i < 500; ++i) s.toFree.push_back(MM_Alloc(1 + i % 200, false));
    }
    CThread threads[kThreads];
    // Each worker gets a list of its own, so the lists need no lock and only the manager is
    // shared.
    for (int i = 0; i < kThreads; ++i) ASSERT_TRUE(threads[i].Start(AllocateAndCheck, &shared[i]));
    for (CThread& t : threads) {
        t.Join();
        EXPECT_EQ(t.ExitCode(), 0u);
    }
}

namespace {
// Holds 1000 nodes at once and then frees them all, so the thread may end with some of them in its
// cache.
int32_t ChurnClass64(CThread*) {
    std::vector<void*> blocks;
    for (int i = 0; i < 1000; ++i) blocks.push_back(MM_Alloc(64, false));
    for (void* p : blocks) MemoryManager_Free(p);
    return 0;
}
}  // namespace

TEST(MemoryManager, AnEndingThreadGivesItsCachedNodesBack) {
    constexpr int kClass64 = 3;
    uint32_t usedBefore = MemoryManager_GetPoolInfo(kClass64).used;
    CThread thread;
    ASSERT_TRUE(thread.Start(ChurnClass64, nullptr));
    // The count is read only after the join, since nodes still in the thread's cache could count
    // as used until it ends.
    thread.Join();
    EXPECT_EQ(MemoryManager_GetPoolInfo(kClass64).used, usedBefore);
}
