/*
 * Runs the memory manager with its -memlog option on a temporary file and checks the binary trace
 * it leaves. A typical test starts a trace, allocates, frees or logs an event, then closes the log
 * and parses the file into tagged records, which the helpers search by address, name or body.
 * Names have records of their own and are referred to by position, so record order matters. The
 * call stack, the installed context sources and a few globals supply the names and frames that
 * allocations are logged with, and the fixture's guard takes the manager's settings back after
 * each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Test_DataImageSupport.h"
#include "common/Test_Support.h"
#include "core/Code_Builtins.h"
#include "core/Code_LinkInfo.h"
#include "core/MemoryManager.h"
#include "core/Test_MemorySupport.h"
#include "core/Thread_Lock.h"
#include "image/Image_Data.h"
#include "image/Image_Reader.h"
#include "writer/Writer_Image.h"

namespace {

struct Record {
    std::string tag;
    std::string body;
};

// Reads a little-endian word, highest byte first: the bytes 2C 01 00 00 give 300. The cast to
// uint8_t stops a signed char such as 0x80 from filling the upper bits, and at() throws past the
// end, so a short body fails the test.
uint32_t U32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(bytes.at(at + size_t(i)));
    return v;
}

// Ids are signed: the bytes FF FF FF FF read as -1, the id of an allocation without a name.
int32_t S32(const std::string& bytes, size_t at) { return int32_t(U32(bytes, at)); }

// The low half comes first, and the high half is widened before the shift so that its bits are not
// lost.
uint64_t U64(const std::string& bytes, size_t at) { return (uint64_t(U32(bytes, at + 4)) << 32) | U32(bytes, at); }

// Steps from record to record by the stored lengths: a 24-byte body takes 4 + 4 + 24 = 32 bytes in
// the file, so the next tag starts 32 bytes on.
std::vector<Record> ParseTrace(const std::string& file) {
    std::vector<Record> records;
    for (size_t at = 0; at < file.size();) {
        uint32_t length = U32(file, at + 4);
        records.push_back({file.substr(at, 4), file.substr(at + 8, length)});
        at += 8 + length;
    }
    return records;
}

// The body of the one allocation record whose address field names `p`.
std::string AllocBody(const std::vector<Record>& records, const void* p) {
    // The record's address field has 32 bits, so the pointer is cut to its low half before
    // comparing. Two allocations at one address in the same trace fail the count, so tests that
    // make several blocks free them after the last is made.
    std::vector<std::string> found;
    for (const Record& r : records) {
        if (r.tag == "ALLC" && U32(r.body, 4) == uint32_t(uintptr_t(p))) found.push_back(r.body);
    }
    EXPECT_EQ(found.size(), 1u);
    // After a failed lookup the zero body keeps the callers' reads of the 24 fixed bytes in range.
    return found.empty() ? std::string(24, '\0') : found[0];
}

// The id a "NAME" record gave `name`, or -1; fails when the name was written twice.
int32_t NameId(const std::vector<Record>& records, const std::string& name) {
    // The file does not spell out an id: it is the record's position among the "NAME" records,
    // counted from 0.
    int32_t id = -1, next = 0;
    for (const Record& r : records) {
        if (r.tag != "NAME") continue;
        if (r.body == name) {
            EXPECT_EQ(id, -1) << name << " written twice";
            id = next;
        }
        ++next;
    }
    return id;
}

size_t IndexOf(const std::vector<Record>& records, const std::string& tag, const std::string& body) {
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].tag == tag && records[i].body == body) return i;
    }
    // A miss gives the size, one past the last index, so comparing the result with records.size()
    // tells whether the record exists.
    return records.size();
}

class MemLogTest : public ::testing::Test {
protected:
    // Allocations of other threads are logged without context, so the thread that runs the test
    // has to be marked as the main one first.
    void SetUp() override { Thread_MarkMainThread(); }

    void StartTrace() {
        std::string name = m_path;
        // argv needs writable strings, hence the local arrays and the copy of the path. They end
        // with this call while the trace goes on.
        char program[] = "runner", option[] = "-memlog";
        char* argv[] = {program, option, name.data()};
        MemoryManager_Init(3, argv);
    }

    std::vector<Record> StopTrace() {
        MemLog_Close();
        return ParseTrace(qxtest::ReadFile(m_path));
    }

    memtest::SettingsGuard m_settings;
    qxtest::TempDir m_dir;
    // Built from m_dir, so it has to stay declared after it.
    std::string m_path = m_dir.File("trace.bin");
};

const char* g_builtin = nullptr;
const char* CurrentBuiltin() { return g_builtin; }

uint32_t g_frameCount = 0;
uint32_t TwoFrames(MemLogFrame* frames, uint32_t max) {
    const MemLogFrame mine[] = {{"scr_inner", 12}, {"scr_outer", 40}};
    for (uint32_t i = 0; i < 2 && i < max; ++i) frames[i] = mine[i];
    return 2;
}
// Returns the full depth even when max is smaller, which is how the caller learns that frames were
// left out. Frame i carries the number i, so the last stored number shows how many fitted.
uint32_t ManyFrames(MemLogFrame* frames, uint32_t max) {
    for (uint32_t i = 0; i < g_frameCount && i < max; ++i) frames[i] = {"scr_deep", int32_t(i)};
    return g_frameCount;
}

}  // namespace

TEST_F(MemLogTest, TheFileStartsEmpty) {
    qxtest::WriteFile(m_path, "left over from an earlier run");
    StartTrace();
    EXPECT_EQ(qxtest::ReadFile(m_path), "");
}

TEST_F(MemLogTest, RecordsAllocationsReleasesAndEvents) {
    StartTrace();
    CallStack_Push("Array Set Value");
    void* small = MM_Alloc(24, false);
    void* large = MM_Alloc(300, false);
    CallStack_Pop();
    void* anonymous = MM_Alloc(8, false);
    MemoryManager_Free(small);
    MemoryManager_Free(large);
    MemoryManager_Free(anonymous);
    MemLog_Event("SwitchRoom to %s", "rm_title");
    std::vector<Record> records = StopTrace();

    int32_t id = NameId(records, "Array Set Value");
    ASSERT_GE(id, 0);
    size_t nameAt = IndexOf(records, "NAME", "Array Set Value");
    for (auto [p, size] : {std::pair<void*, uint64_t>{small, 24}, {large, 300}}) {
        std::string body = AllocBody(records, p);
        // With no frames the body is just its fixed part: a zero word, the address at 4, the
        // 64-bit size at 8, the name's id at 16 and the frame count at 20.
        ASSERT_EQ(body.size(), 24u);
        EXPECT_EQ(U32(body, 0), 0u);
        EXPECT_EQ(U64(body, 8), size);
        EXPECT_EQ(S32(body, 16), id);
        EXPECT_EQ(U32(body, 20), 0u) << "no script runs";
        EXPECT_LT(nameAt, IndexOf(records, "ALLC", body)) << "the name comes before its first use";
    }
    // Allocated after the pop, when no name was on the call stack.
    EXPECT_EQ(S32(AllocBody(records, anonymous), 16), -1);
    for (void* p : {small, large, anonymous}) {
        std::string freeBody(8, '\0');
        uint32_t address = uint32_t(uintptr_t(p));
        // A release record is a zero word and then the address. memcpy writes the host's byte
        // order, which agrees with the file's on a little-endian machine.
        std::memcpy(&freeBody[4], &address, 4);
        EXPECT_LT(IndexOf(records, "FREE", freeBody), records.size());
    }
    EXPECT_EQ(records.back().tag, "EVNT");
    EXPECT_EQ(records.back().body, "SwitchRoom to rm_title");
}

TEST_F(MemLogTest, NamesWithTheSameHashKeepTheirOwnIds) {
    // These two names hash alike under the 31-bit MurmurHash3 (seed 0) that a hashed key would use.
    StartTrace();
    CallStack_Push("name17451");
    void* a = MM_Alloc(16, false);
    CallStack_Pop();
    CallStack_Push("name56742");
    void* b = MM_Alloc(16, false);
    CallStack_Pop();
    std::string copy = "name17451";  // same text elsewhere in memory: the same name
    CallStack_Push(copy.c_str());
    void* c = MM_Alloc(16, false);
    CallStack_Pop();
    // Freed together at the end, so the three addresses differ and AllocBody finds one record for
    // each.
    for (void* p : {a, b, c}) MemoryManager_Free(p);
    std::vector<Record> records = StopTrace();
    // NameId also fails on a repeated record, so the copy at another address must not have added a
    // second "name17451".
    int32_t first = NameId(records, "name17451"), second = NameId(records, "name56742");
    EXPECT_NE(first, second);
    EXPECT_EQ(S32(AllocBody(records, a), 16), first);
    EXPECT_EQ(S32(AllocBody(records, b), 16), second);
    EXPECT_EQ(S32(AllocBody(records, c), 16), first);
}

TEST_F(MemLogTest, TheBuiltinNameAndInterpreterFramesFormTheContext) {
    StartTrace();
    MemLog_SetContextSources(CurrentBuiltin, TwoFrames);
    g_builtin = "ds_list_add";
    CallStack_Push("string copy");
    void* p = MM_Alloc(40, false);
    CallStack_Pop();
    g_builtin = nullptr;
    MemoryManager_Free(p);
    std::vector<Record> records = StopTrace();
    std::string body = AllocBody(records, p);
    // Each frame adds 8 bytes, a name id and a number, innermost frame first: 24 + 16 = 40.
    ASSERT_EQ(body.size(), 24u + 2 * 8);
    EXPECT_EQ(S32(body, 16), NameId(records, "ds_list_add"));
    EXPECT_EQ(U32(body, 20), 2u);
    EXPECT_EQ(S32(body, 24), NameId(records, "scr_inner"));
    EXPECT_EQ(S32(body, 28), 12);
    EXPECT_EQ(S32(body, 32), NameId(records, "scr_outer"));
    EXPECT_EQ(S32(body, 36), 40);
    EXPECT_EQ(NameId(records, "string copy"), -1) << "the builtin's name wins";
}

namespace {
void* g_builtinBlock = nullptr;
void* g_chunkBlock = nullptr;
void AllocatingBuiltin(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) { g_builtinBlock = MM_Alloc(24, false); }
void AllocatingReader(ImageReader&) { g_chunkBlock = MM_Alloc(24, false); }
}  // namespace

// What the runner names: the builtin being called, and while the second chunk pass reads a
// chunk, that chunk's tag.
TEST_F(MemLogTest, TheRunningBuiltinAndTheChunkBeingReadNameTheirAllocations) {
    StartTrace();
    MemLog_SetContextSources(Code_CurrentBuiltinName, nullptr);
    Code_Function_Add("test_alloc", AllocatingBuiltin, 0, 0);
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find("test_alloc", id));
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    Code_CallBuiltin(nullptr, nullptr, result, 0, id, nullptr);

    Runner_SetChunkHandler("SPRT", {AllocatingReader, nullptr});
    qxwriter::ImageWriter writer;
    writer.AddChunk("SPRT").U32(1);
    const std::vector<uint8_t> image = writer.Build();
    // The link points into the image vector, which therefore has to outlive the loaded game.
    GameCodeLinkInfo link{};
    link.image = image.data();
    link.imageSize = uint32_t(image.size());
    GameLoadRequest request;
    request.link = &link;
    qxtest::ConsoleCapture quiet;
    ASSERT_TRUE(RunnerLoadGame(request) && Runner_ScanGameHeader() && Runner_ProcessChunks());
    Runner_FreeGameImage();
    // Chunk handlers and builtins are registered process-wide, so the test takes its own back.
    Runner_ResetChunkHandlers();
    Code_Function_Free();

    for (void* p : {g_builtinBlock, g_chunkBlock}) MemoryManager_Free(p);
    std::vector<Record> records = StopTrace();
    EXPECT_EQ(S32(AllocBody(records, g_builtinBlock), 16), NameId(records, "test_alloc"));
    EXPECT_EQ(S32(AllocBody(records, g_chunkBlock), 16), NameId(records, "SPRT"));
}

namespace {
void* g_workerBlock = nullptr;
int32_t PushAndAllocate(CThread*) {
    // A refused push ends the thread with code 1, which the test sees through ExitCode.
    if (CallStack_Push("worker") != 0) return 1;
    g_workerBlock = MM_Alloc(16, false);
    CallStack_Pop();
    return 0;
}
}  // namespace

TEST_F(MemLogTest, OtherThreadsLogNoContext) {
    StartTrace();
    MemLog_SetContextSources(CurrentBuiltin, TwoFrames);
    g_builtin = "ds_list_add";
    CThread thread;
    ASSERT_TRUE(thread.Start(PushAndAllocate, nullptr));
    // Joined before g_builtin is cleared: the worker has to run while a builtin name is set, or a
    // missing context would prove nothing.
    thread.Join();
    g_builtin = nullptr;
    EXPECT_EQ(thread.ExitCode(), 0u);
    MemoryManager_Free(g_workerBlock);
    std::vector<Record> records = StopTrace();
    std::string body = AllocBody(records, g_workerBlock);
    ASSERT_EQ(body.size(), 24u);
    EXPECT_EQ(S32(body, 16), -1);
    EXPECT_EQ(U32(body, 20), 0u);
}

TEST_F(MemLogTest, FramesBeyondTheRecordBufferAreDroppedWithAMessage) {
    memtest::ConsoleCapture console;
    StartTrace();
    MemLog_SetContextSources(nullptr, ManyFrames);
    g_frameCount = 2046;  // one pair more than 16,384 bytes hold after the fixed 24
    void* p = MM_Alloc(8, false);
    MemoryManager_Free(p);
    std::vector<Record> records = StopTrace();
    std::string body = AllocBody(records, p);
    // 24 + 2045 * 8 is exactly 16,384. The count field still says 2046, so a reader of the trace
    // has to take the number of stored frames from the body's length. Frames count from 0, so the
    // last stored number is 2044.
    EXPECT_EQ(body.size(), 24u + 2045 * 8);
    EXPECT_EQ(U32(body, 20), 2046u);
    EXPECT_EQ(S32(body, body.size() - 4), 2044);
    EXPECT_EQ(console.text, "block too big (> 16384 bytes)\n");
}

TEST_F(MemLogTest, EventsAreCutAt511Characters) {
    StartTrace();
    MemLog_Event("%s", std::string(600, 'e').c_str());
    std::vector<Record> records = StopTrace();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].body, std::string(511, 'e'));
}

TEST_F(MemLogTest, StagedRecordsReachTheFileWhenTheProcessEnds) {
    StartTrace();
    void* p = MM_Alloc(16, false);
    MemoryManager_Free(p);
    EXPECT_EQ(qxtest::ReadFile(m_path), "") << "records are staged, not written one by one";
    {
        // The trap turns the exit into an exception, so the test lives on to look at the file.
        qxtest::ExitTrap trap;
        EXPECT_THROW(OS_Exit(0), qxtest::ExitCalled);
    }
    // Parsed without StopTrace, whose MemLog_Close could write the staged records itself and hide
    // that the exit had not done so.
    std::vector<Record> records = ParseTrace(qxtest::ReadFile(m_path));
    EXPECT_EQ(U64(AllocBody(records, p), 8), 16u);
}

TEST_F(MemLogTest, ATraceOnceStartedStaysAndWithoutTheOptionNoneStarts) {
    char program[] = "runner", other[] = "-debug";
    char* argv[] = {program, other};
    MemoryManager_Init(2, argv);
    // No trace runs yet, so this event is dropped; the single record found at the end shows it.
    MemLog_Event("not traced");
    StartTrace();
    std::string second = m_dir.File("second.bin");
    char option[] = "-memlog";
    char* again[] = {program, option, second.data()};
    // While a trace runs, a further start is ignored: events keep going to the first file and the
    // second is not even created.
    MemoryManager_Init(3, again);
    MemLog_Event("traced");
    std::vector<Record> records = StopTrace();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].body, "traced");
    EXPECT_FALSE(std::filesystem::exists(second));
}

TEST_F(MemLogTest, AFileThatCannotBeMadeLeavesTheTraceOff) {
    memtest::ConsoleCapture console;
    std::string missing = m_dir.File("no-such-folder/trace.bin");
    char program[] = "runner", option[] = "-memlog";
    char* argv[] = {program, option, missing.data()};
    MemoryManager_Init(3, argv);
    EXPECT_EQ(console.text, "Unable to create memory log " + missing + "\n");
    StartTrace();  // a later, good name still starts it
    MemLog_Event("traced");
    EXPECT_EQ(StopTrace().size(), 1u);
}
