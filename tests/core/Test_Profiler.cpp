/*
 * Drives the global g_Profiler through scripted frames and checks its node tree, text report and
 * debugger record against exact numbers. Time comes from a fake clock, so an expected duration is
 * the sum of the Advance calls made while a region was open, plus the cost of clock readings where
 * a test sets one. The usual order of calls is Start or Profiler_Init, then BeginFrame, nested
 * Push and Pop, EndFrame, and at last a dump, Finish or WriteToBuffer. The profiler, options,
 * console and function table are shared by the whole process, so the fixture resets them around
 * each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Test_GameImage.h"
#include "common/Test_Support.h"
#include "core/Code_Builtins.h"
#include "core/Console.h"
#include "core/Function_Lookup.h"
#include "core/Options_Runner.h"
#include "core/Profiler_Core.h"
#include "data/Buffer_Core.h"
#include "data/LoadSave_Paths.h"
#include "data/Profiler_Data.h"
#include "image/Image_Data.h"

namespace {

// A clock the test moves; each reading costs `g_cost` microseconds, standing in for the time
// the profiler spends on itself.
int64_t g_now = 0;
int64_t g_cost = 0;
// Returns the time before adding the cost, so a reading shows its own cost only in the next one.
// With a cost of 1000, two readings in a row from 1000 give 1000 and 2000.
int64_t FakeClock() {
    const int64_t t = g_now;
    g_now += g_cost;
    return t;
}

// Stands in for the game's list of code names. The -1 entry must not serve as a fallback for ids
// that are not listed: the report test expects "<?>" for id 9.
std::vector<ProfilerCodeName> CodeNames() { return {{7, "gml_Object_player_Step_0"}, {-1, "unlisted"}}; }

// The report needs only the name under which a builtin is registered, so the body can stay empty.
void Noop(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {}

// Text that already fills the width comes back whole, so a long name would push the later columns
// right instead of being cut.
std::string Pad(const std::string& text, size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// One row of the report: the name in 50 columns, two times in 12 columns each and an unpadded call
// count, with one space between them. The numbers are passed as text so that the count of decimals
// is checked too.
std::string RecordLine(const std::string& name, const char* perFrame, const char* perCall, const char* callsPerFrame) {
    return Pad(name, 50) + " " + Pad(perFrame, 12) + " " + Pad(perCall, 12) + " " + callsPerFrame + "\n";
}

// Each test starts with a freed profiler at time 1000 with free clock readings. The reset also
// runs in TearDown, before the temporary directory member is destroyed, so no later test inherits
// the profiler, options or image.
class Profiler : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        g_Profiler.Free();
        Profiler_SetClock(FakeClock);
        Profiler_SetCodeNameSource(nullptr);
        Profiler_SetReportWriter(nullptr);
        g_now = 1000;
        // A test that raises the reading cost would otherwise distort the exact times of the next
        // one.
        g_cost = 0;
        Code_Function_Free();
        FunctionLookup_Reset();
        Runner_ResetOptions();
        Runner_FreeGameImage();
        LoadSave_Reset();
        Console_Reset();
    }
    static void Advance(int64_t micros) { g_now += micros; }
    // One complete call of a region without children. While readings cost nothing it adds exactly
    // `micros` to its node, and to any region open around it.
    static void Region(uint32_t kind, uint32_t id, int64_t micros) {
        g_Profiler.Push(kind, id);
        Advance(micros);
        g_Profiler.Pop();
    }
    // Walks the sibling chain from the first child; -1 marks both a node without children and the
    // end of the chain.
    static int32_t ChildCount(int32_t node) {
        int32_t count = 0;
        for (int32_t c = g_Profiler.Node(node).firstChild; c != -1; c = g_Profiler.Node(c).nextSibling) ++count;
        return count;
    }

    qxtest::TempDir dir_;
};

// A node stands for a path, not for a function: builtin 4 gets one node below the step and another
// below the root. With the root, the step and code 9 that makes five nodes.
TEST_F(Profiler, RegionsFormATreeWithCallsAndTimes) {
    g_Profiler.Start(dir_.File("report.txt").c_str(), 0);
    g_Profiler.BeginFrame();
    EXPECT_TRUE(g_bProfile);
    g_Profiler.Push(PROFILE_KIND_RUNNER, PROFILE_HandleStep);
    Region(PROFILE_KIND_BUILTIN, 4, 30);
    Region(PROFILE_KIND_BUILTIN, 4, 20);
    Region(PROFILE_KIND_CODE, 9, 5);
    // Time spent in the step itself, outside its children. The step's total includes both: 30 + 20
    // + 5 + 10 = 65.
    Advance(10);
    g_Profiler.Pop();
    Region(PROFILE_KIND_BUILTIN, 4, 7);  // the same builtin reached from the root
    g_Profiler.EndFrame();
    EXPECT_FALSE(g_bProfile);

    ASSERT_EQ(g_Profiler.NodeCount(), 5);
    const ProfilerNode& step = g_Profiler.Node(1);
    // A key holds the kind in its top four bits and the id in the low 28. Runner regions are kind
    // 6, code is kind 1 and builtins are kind 0, which is why a builtin's key equals its plain id.
    EXPECT_EQ(step.key, (6u << 28) | PROFILE_HandleStep);
    EXPECT_EQ(step.calls, 1u);
    EXPECT_EQ(step.totalTime, 65u);
    EXPECT_EQ(ChildCount(0), 2);
    EXPECT_EQ(ChildCount(1), 2);
    const ProfilerNode& nested = g_Profiler.Node(step.firstChild);
    EXPECT_EQ(nested.key, 4u);
    // Both calls under the same parent reuse one node, giving two calls and 30 + 20 = 50
    // microseconds.
    EXPECT_EQ(nested.calls, 2u);
    EXPECT_EQ(nested.totalTime, 50u);
    EXPECT_EQ(g_Profiler.Node(nested.nextSibling).key, (1u << 28) | 9u);
    const ProfilerNode& fromRoot = g_Profiler.Node(step.nextSibling);
    EXPECT_EQ(fromRoot.key, 4u);
    EXPECT_EQ(fromRoot.totalTime, 7u);
    EXPECT_EQ(g_Profiler.FrameCount(), 1);
    // The frame covers both branches below the root: 65 for the step and 7 for the builtin called
    // directly.
    EXPECT_EQ(g_Profiler.TotalFrameTime(), 72u);
}

// The cost is raised only after BeginFrame, so the numbers below come from the readings of Push,
// Pop and EndFrame alone.
TEST_F(Profiler, OwnOverheadIsSubtractedAndPublishedForPacing) {
    g_Profiler.Start(dir_.File("report.txt").c_str(), 0);
    g_Profiler.BeginFrame();
    g_cost = 1000;  // every clock reading inside the profiler now costs a millisecond
    g_Profiler.Push(PROFILE_KIND_RUNNER, PROFILE_HandleStep);
    Advance(100);
    g_Profiler.Push(PROFILE_KIND_BUILTIN, 2);
    Advance(50);
    g_Profiler.Pop();
    g_Profiler.Pop();
    g_Profiler.EndFrame();
    // Each Push charges the cost between its two readings to the overhead; the inner Push's
    // cost is thereby kept out of the outer region, which would otherwise read 150 + 5000.
    EXPECT_EQ(g_Profiler.Node(1).totalTime, 150u + 3000u);
    // The inner region has no children, so it keeps its 50 microseconds plus the cost of a single
    // reading, the second one of its own Push.
    EXPECT_EQ(g_Profiler.Node(2).totalTime, 50u + 1000u);
    g_cost = 0;
    g_Profiler.BeginFrame();
    // BeginFrame publishes the overhead gathered in the frame before: two Pushes at 1000 each give
    // 2000. The value is therefore read after the next frame has begun.
    EXPECT_EQ(g_Profiler.LastFrameOverhead(), 2000u);
    g_Profiler.EndFrame();
    g_Profiler.BeginFrame();
    // The frame in between had free readings and no regions, so the published overhead falls back
    // to 0 instead of adding up over frames.
    EXPECT_EQ(g_Profiler.LastFrameOverhead(), 0u);
}

// Each frame lasts 700 microseconds, of which 660 lie in the step: 400 in HandleStep, then 200, 50
// and 10. The report adds up nodes with the same key wherever they sit in the tree and sorts the
// rows by total time.
TEST_F(Profiler, ReportMergesPathsSortsByTimeAndNamesEveryKind) {
    ASSERT_TRUE(qxtest::LoadHeaderImage(dir_.File("data.win"), "Typing Game"));
    // Builtin ids follow the order of registration, so alpha gets 0 and beta gets 1, the id used
    // by the regions below. Alpha is never called and must not appear in the report.
    Code_Function_Add("alpha", Noop, 0, 0);
    Code_Function_Add("beta", Noop, 1, 0);
    Profiler_SetCodeNameSource(CodeNames);
    const std::string path = dir_.File("report.txt");
    g_Profiler.Start(path.c_str(), 0);
    g_Profiler.SetGameName(Runner_Image().header.displayName);
    for (int frame = 0; frame < 2; ++frame) {
        g_Profiler.BeginFrame();
        // BeginStep opens a region of its own, reported as [DoAStep], so the regions up to EndStep
        // become its children.
        g_Profiler.BeginStep();
        g_Profiler.Push(PROFILE_KIND_RUNNER, PROFILE_HandleStep);
        Region(PROFILE_KIND_BUILTIN, 1, 300);
        Advance(100);
        g_Profiler.Pop();
        Region(PROFILE_KIND_BUILTIN, 1, 200);
        Region(PROFILE_KIND_CODE, 7, 50);
        Region(PROFILE_KIND_CODE, 9, 10);  // no name known
        g_Profiler.EndStep();
        Advance(40);
        g_Profiler.EndFrame();
        // Time after EndFrame belongs to no frame, but it does count in the interval from one
        // BeginFrame to the next.
        Advance(300);
    }
    // Two frames have one interval between their starts: 700 in the first frame and 300 after it.
    // The wait after the second frame is not counted, as no third frame begins.
    EXPECT_EQ(g_Profiler.TotalBetweenFrames(), 1000u);
    // Two steps of 660 microseconds; the 40 after EndStep count only towards the frame.
    EXPECT_EQ(g_Profiler.TotalStepTime(), 1320u);

    testing::internal::CaptureStdout();
    g_Profiler.Finish();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Dumping profile data to " + path + "\n");
    // Beta shows the merging: 300 below HandleStep and 200 below the step make 500 microseconds a
    // frame, or 0.500 ms. Its two calls a frame give 0.250 ms each. Parents include their
    // children's time, so the rows add up to more than the frame.
    const std::string expected = "Typing Game (Win32)\n\n" + Pad("Frame Count:", 30) + " 2\n" +
                                 Pad("Frame total ms:", 30) + " 1\n" + Pad("Average frame time(ms):", 30) +
                                 " 0.70\n" + Pad("Average step time(ms):", 30) + " 0.66\n" + "\n" +
                                 Pad("CALL", 50) + " " + Pad("MS/FRAME", 12) + " " + Pad("MS/CALL", 12) +
                                 " CALLS/FRAME\n" + RecordLine("[DoAStep]", "0.660", "0.660", "1.000") +
                                 RecordLine("beta", "0.500", "0.250", "2.000") +
                                 RecordLine("[HandleStep]", "0.400", "0.400", "1.000") +
                                 RecordLine("gml_Object_player_Step_0", "0.050", "0.050", "1.000") +
                                 RecordLine("<?>", "0.010", "0.010", "1.000");
    EXPECT_EQ(qxtest::ReadFile(path), expected);
}

TEST_F(Profiler, ReportOfNoFramesHasZeroAverages) {
    const std::string path = dir_.File("report.txt");
    g_Profiler.Start(path.c_str(), 0);
    Console_SetEcho(false);
    g_Profiler.DumpToFile();
    const std::string report = qxtest::ReadFile(path);
    EXPECT_NE(report.find(Pad("Average frame time(ms):", 30) + " 0.00\n"), std::string::npos) << report;
    EXPECT_NE(report.find(Pad("Average step time(ms):", 30) + " 0.00\n"), std::string::npos) << report;
}

// With an interval of 5 seconds the dumps fall in the frames at seconds 6 and 11. Totals run on
// across dumps, so the counts read 6 and then 11, not 5 each time.
TEST_F(Profiler, DumpEveryIntervalReplacesTheReport) {
    const std::string path = dir_.File("report.txt");
    g_Profiler.Start(path.c_str(), 5);
    auto frameAt = [](int64_t second) {
        g_now = second * 1000000;
        g_Profiler.BeginFrame();
        Advance(10);
        g_Profiler.EndFrame();
    };
    Console_SetEcho(false);
    frameAt(1);  // the first frame starts the interval
    for (int s = 2; s <= 5; ++s) frameAt(s);
    // At second 5 only four seconds have passed since the frame at second 1, so no file exists
    // yet.
    EXPECT_FALSE(std::filesystem::exists(path));
    frameAt(6);
    const std::string first = qxtest::ReadFile(path);
    // The sixth frame is included in its own dump, so the check for the interval comes after the
    // frame has been counted.
    EXPECT_NE(first.find(Pad("Frame Count:", 30) + " 6\n"), std::string::npos) << first;
    for (int s = 7; s <= 10; ++s) frameAt(s);
    // The file stays the same up to second 10, four seconds after the last dump.
    EXPECT_EQ(qxtest::ReadFile(path), first);
    frameAt(11);
    const std::string second = qxtest::ReadFile(path);
    EXPECT_NE(second.find(Pad("Frame Count:", 30) + " 11\n"), std::string::npos) << second;
    EXPECT_EQ(second.find("Frame Count:"), second.rfind("Frame Count:"));  // replaced, not appended
    frameAt(12);
    g_Profiler.Finish();  // and once more at exit
    EXPECT_NE(qxtest::ReadFile(path).find(Pad("Frame Count:", 30) + " 12\n"), std::string::npos);
}

// The folder does not exist, so opening fails at the dump and not in Start. The failure is
// printed, and the next frame is profiled and counted as usual.
TEST_F(Profiler, UnopenableDumpFileIsReportedAndProfilingGoesOn) {
    const std::string path = dir_.File("no/such/folder/report.txt");
    g_Profiler.Start(path.c_str(), 0);
    testing::internal::CaptureStdout();
    g_Profiler.DumpToFile();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Dumping profile data to " + path + "\n...FAILED to open file\n");
    g_Profiler.BeginFrame();
    EXPECT_TRUE(g_bProfile);
    g_Profiler.EndFrame();
    EXPECT_EQ(g_Profiler.FrameCount(), 1);
}

// Three setups of the same profiler: neither debugger nor dump file, a dump file, and a debugger
// together with a dump file.
TEST_F(Profiler, InitFollowsTheOptions) {
    Profiler_Init(false);
    g_Profiler.BeginFrame();
    EXPECT_FALSE(g_bProfile);  // never started without a debugger or a dump file
    // Not even the root exists before a start; once started, an empty tree has one node.
    EXPECT_EQ(g_Profiler.NodeCount(), 0);

    LoadSave_SetSavePrePend(dir_.Path());
    g_Options.profileDumpFile = "report.txt";
    g_Options.profileDumpSeconds = 5;
    Profiler_Init(false);
    EXPECT_TRUE(g_Profiler.IsEnabled());
    EXPECT_FALSE(g_Profiler.IsStreaming());
    EXPECT_EQ(g_Profiler.DumpPath(), LoadSave_GetSavePrePend() + "report.txt");

    Profiler_Init(true);  // a waiting debugger takes precedence and collects the records itself
    EXPECT_TRUE(g_Profiler.IsStreaming());
    // Streaming starts switched off: BeginFrame records nothing until SetEnabled(true) is called,
    // as the debugger record tests do right after Profiler_Init(true).
    EXPECT_FALSE(g_Profiler.IsEnabled());
    EXPECT_EQ(g_Profiler.NodeCount(), 1);
}

// On a first run the save area does not exist yet: the report is written through the file
// layer, which makes it; a report named with a folder is written where it points.
TEST_F(Profiler, TheReportGoesIntoAFreshSaveAreaThroughTheFileLayer) {
    // Neither "data" nor "Typing Game" has been created here, so both folders have to appear when
    // the report is written. The path has no trailing slash, and the expected message shows that
    // one is added before the file name.
    const std::string save = dir_.File("data/Typing Game");
    LoadSave_SetSavePrePend(save);
    g_Options.profileDumpFile = "prof.txt";
    Profiler_Init(false, "Typing Game");
    g_Profiler.BeginFrame();
    Region(PROFILE_KIND_RUNNER, PROFILE_HandleStep, 100);
    g_Profiler.EndFrame();
    testing::internal::CaptureStdout();
    g_Profiler.Finish();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Dumping profile data to " + save + "/prof.txt\n");
    const std::string report = qxtest::ReadFile(save + "/prof.txt");
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the report begins with the title.
    EXPECT_EQ(report.rfind("Typing Game (Win32)\n\n", 0), 0u) << report;
    EXPECT_NE(report.find(RecordLine("[HandleStep]", "0.100", "0.100", "1.000")), std::string::npos) << report;

    // This name carries its own folder, so the save area set above is not put in front of it.
    // Initialising again also starts a new run, whose report is written without any frame.
    g_Options.profileDumpFile = dir_.File("report.txt");
    Profiler_Init(false, "Typing Game");
    Console_SetEcho(false);
    g_Profiler.Finish();
    EXPECT_EQ(qxtest::ReadFile(dir_.File("report.txt")).rfind("Typing Game (Win32)\n", 0), 0u);
}

// Code being measured looks at g_bProfile to decide whether to open a region, so pausing or
// disabling must clear it at once. Only a later BeginFrame can set it again.
TEST_F(Profiler, SwitchesThatStopProfilingClearTheActiveFlag) {
    g_Profiler.Start(dir_.File("report.txt").c_str(), 0);
    g_Profiler.BeginFrame();
    g_Profiler.SetPaused(true);
    EXPECT_FALSE(g_bProfile);
    g_Profiler.EndFrame();
    // A frame that was paused midway is dropped: EndFrame does not count it.
    EXPECT_EQ(g_Profiler.FrameCount(), 0);
    g_Profiler.BeginFrame();
    EXPECT_FALSE(g_bProfile);
    // Lifting the pause is not enough by itself; recording resumes with the BeginFrame that
    // follows, so no frame is measured in part.
    g_Profiler.SetPaused(false);
    g_Profiler.BeginFrame();
    EXPECT_TRUE(g_bProfile);
    g_Profiler.SetEnabled(false);
    EXPECT_FALSE(g_bProfile);
    g_Profiler.EndFrame();
    g_Profiler.BeginFrame();
    EXPECT_FALSE(g_bProfile);
    g_Profiler.SetEnabled(true);
    g_Profiler.BeginFrame();
    EXPECT_TRUE(g_bProfile);
}

// The guard must remember whether it pushed. If its destructor looked at the flag instead, the
// pause inside the scope would leave the region open and its 12 microseconds unrecorded.
TEST_F(Profiler, RegionGuardStaysBalancedWhenProfilingStopsInside) {
    g_Profiler.Start(dir_.File("report.txt").c_str(), 0);
    { ProfileRegion outside(PROFILE_KIND_RUNNER, PROFILE_DrawRoom); }
    EXPECT_EQ(g_Profiler.NodeCount(), 1);  // no frame, no region
    g_Profiler.BeginFrame();
    {
        ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_DrawRoom);
        Advance(12);
        g_Profiler.SetPaused(true);
    }
    EXPECT_EQ(g_Profiler.Node(1).calls, 1u);
    EXPECT_EQ(g_Profiler.Node(1).totalTime, 12u);
    g_Profiler.Pop();  // an unmatched Pop changes nothing
    EXPECT_EQ(g_Profiler.Node(1).calls, 1u);
}

// The id is cut to 28 bits before the kind is put above it, so 0xF0000005 becomes 5 and both
// regions share one node. Without the cut its top bits would overwrite kind 6 and give the key
// 0xF0000005.
TEST_F(Profiler, RegionIdsKeepTheirLow28Bits) {
    g_Profiler.Start(dir_.File("report.txt").c_str(), 0);
    g_Profiler.BeginFrame();
    Region(PROFILE_KIND_RUNNER, 0xF0000005u, 1);
    Region(PROFILE_KIND_RUNNER, 5, 1);
    EXPECT_EQ(g_Profiler.NodeCount(), 2);
    EXPECT_EQ(g_Profiler.Node(1).key, (6u << 28) | 5u);
    EXPECT_EQ(g_Profiler.Node(1).calls, 2u);
}

// Little-endian reader over what a buffer holds.
struct Reader {
    // Moves forward with each read and knows no end, so the reads must match the written fields in
    // type and order. Tests compare it with the buffer's used size to show that nothing is left
    // over.
    const uint8_t* p;
    template <class T>
    T Next() {
        T v;
        // Copying the bytes avoids a read through a cast pointer, which would need suitable
        // alignment.
        std::memcpy(&v, p, sizeof v);
        p += sizeof v;
        return v;
    }
};

// Checks the whole layout: frame count, three floats, node count, the node entries, a word that is
// 1 when the stream follows, and the stream itself. Writing the record also empties the profiler
// for the next collection.
TEST_F(Profiler, DebuggerRecordCarriesTotalsNodesAndStream) {
    Profiler_Init(true);
    g_Profiler.SetEnabled(true);
    g_Profiler.BeginFrame();
    g_Profiler.BeginStep();
    Region(PROFILE_KIND_BUILTIN, 3, 25);
    g_Profiler.EndStep();
    Advance(5);

    Buffer_Standard inside;
    g_Profiler.WriteToBuffer(&inside);  // inside a frame: a lone 0, nothing reset
    EXPECT_EQ(inside.m_usedSize, 4);
    EXPECT_EQ(Reader{inside.GetData()}.Next<int32_t>(), 0);
    g_Profiler.EndFrame();
    EXPECT_EQ(g_Profiler.FrameCount(), 1);
    // Three words for the frame, then three for each of the root, the step and the builtin: 12 in
    // all.
    EXPECT_EQ(g_Profiler.StreamCount(), 3 + 3 * 3);

    Buffer_Standard record;
    g_Profiler.WriteToBuffer(&record);
    Reader r{record.GetData()};
    EXPECT_EQ(r.Next<int32_t>(), 1);
    // Averages are in milliseconds: 30 microseconds for the frame, made of 25 in the step and 5
    // after it, and 25 for the step.
    EXPECT_FLOAT_EQ(r.Next<float>(), 0.030f);
    EXPECT_FLOAT_EQ(r.Next<float>(), 0.025f);
    EXPECT_FLOAT_EQ(r.Next<float>(), 0.0f);
    ASSERT_EQ(r.Next<int32_t>(), 3);
    // The fields are key, calls, time, first child and next sibling, with -1 for no link. Here the
    // key is the kind times 100000 plus the id, not the shifted form kept in the tree.
    const uint32_t nodes[3][5] = {{0, 0, 0, 1, uint32_t(-1)},
                                  {6 * 100000 + PROFILE_DoAStep, 1, 25, 2, uint32_t(-1)},
                                  {3, 1, 25, uint32_t(-1), uint32_t(-1)}};
    for (const auto& node : nodes) {
        for (uint32_t field : node) EXPECT_EQ(r.Next<uint32_t>(), field);
    }
    EXPECT_EQ(r.Next<uint32_t>(), 1u);
    // The first row is frame time, step time and node count; each later row is a node's key, time
    // and links. The links share one word, first child in the low 16 bits and next sibling in the
    // high ones, with 0xFFFF for none: 0xFFFF0001 means child 1 and no sibling.
    const int32_t stream[] = {30, 25, 3,
                              0, 0, int32_t(0xFFFF0001u),
                              600021, 25, int32_t(0xFFFF0002u),
                              3, 25, int32_t(0xFFFFFFFFu)};
    for (int32_t entry : stream) EXPECT_EQ(r.Next<int32_t>(), entry);
    EXPECT_EQ(r.p, record.GetData() + record.m_usedSize);

    // Only the root survives a written record, so a second write without new frames gives the lone
    // 0 again.
    EXPECT_EQ(g_Profiler.FrameCount(), 0);
    EXPECT_EQ(g_Profiler.NodeCount(), 1);
    EXPECT_EQ(g_Profiler.StreamCount(), 0);
    Buffer_Standard empty;
    g_Profiler.WriteToBuffer(&empty);
    EXPECT_EQ(empty.m_usedSize, 4);
}

// Without a debugger the word after the nodes is 0 and the record ends there.
TEST_F(Profiler, DumpModeRecordHasNoStream) {
    g_Profiler.Start(dir_.File("report.txt").c_str(), 0);
    g_Profiler.BeginFrame();
    g_Profiler.EndFrame();
    Buffer_Standard record;
    g_Profiler.WriteToBuffer(&record);
    Reader r{record.GetData()};
    EXPECT_EQ(r.Next<int32_t>(), 1);
    // Skips the three averages, which the debugger record test checks.
    r.p += 3 * sizeof(float);
    EXPECT_EQ(r.Next<int32_t>(), 1);  // the root alone: no node entries
    EXPECT_EQ(r.Next<uint32_t>(), 0u);
    EXPECT_EQ(r.p, record.GetData() + record.m_usedSize);
}

// Every id is new, so each region adds a child to the root and the tree becomes wide, not deep.
// The node count also stays within the 16-bit links of the stream.
TEST_F(Profiler, LargeTreesGrowTheNodeTableAndTheStream) {
    Profiler_Init(true);
    g_Profiler.SetEnabled(true);
    g_Profiler.BeginFrame();
    constexpr int32_t kRegions = 12000;  // 3 entries each: more than the stream's first 32768
    for (int32_t id = 0; id < kRegions; ++id) Region(PROFILE_KIND_BUILTIN, uint32_t(id), 1);
    g_Profiler.EndFrame();
    EXPECT_EQ(g_Profiler.NodeCount(), kRegions + 1);
    EXPECT_EQ(ChildCount(0), kRegions);
    // Nodes are numbered in order of creation behind the root, so node 12000 holds the last id,
    // 11999.
    EXPECT_EQ(g_Profiler.Node(kRegions).key, uint32_t(kRegions - 1));
    // 3 + 3 * 12001 = 36006 words.
    EXPECT_EQ(g_Profiler.StreamCount(), 3 + 3 * (kRegions + 1));
    Buffer_Standard record;
    g_Profiler.WriteToBuffer(&record);
    // The last three words belong to the last node, so they show that growing the stream lost
    // neither data nor order.
    const uint8_t* tail = record.GetData() + record.m_usedSize - 3 * sizeof(int32_t);
    Reader r{tail};
    EXPECT_EQ(r.Next<int32_t>(), kRegions - 1);
    EXPECT_EQ(r.Next<int32_t>(), 1);
    EXPECT_EQ(r.Next<int32_t>(), int32_t(0xFFFFFFFFu));
}

}  // namespace
