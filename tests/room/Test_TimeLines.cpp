// Timelines: moments kept in order by the builtins, the searches the timeline stage uses, the
// list's slots, and the "TMLN" reader with damaged chunks.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/Test_DataImageSupport.h"
#include "core/Error_Runtime.h"
#include "image/Image_Reader.h"
#include "room/Function_TimeLine.h"
#include "room/Room_TimeLine.h"
#include "room/Test_ChunkImage.h"
#include "room/Test_RoomSupport.h"
#include "runner/Runner_Startup.h"
#include "writer/Writer_Timelines.h"

namespace {

using roomtest::Call;
using roomtest::Reals;

// Timelines live in module state shared by the whole process, so the modules are reset before and
// after each test; that is why the first timeline added gets index 0. Errors are captured so that
// their text can be checked.
class TimeLineTest : public ::testing::Test {
protected:
    TimeLineTest() {
        Runner_ResetModules();
        Runtime_Error_SetCapture(true);
        TimeLine_RegisterBuiltins();
    }
    ~TimeLineTest() override { Runner_ResetModules(); }

    static double Real(const char* name, std::initializer_list<double> args) { return Call(name, Reals(args)).real; }
    // Each moment as "time:script".
    static std::string Moments(int32_t index) {
        // A missing timeline and one without moments both give an empty text, so a test that must
        // tell them apart asks TimeLine_Exists or the size. Three script moments read as "5:1 10:2
        // 20:4".
        std::string text;
        const CTimeLine* timeline = TimeLine_Data(index);
        for (int32_t k = 0; timeline && k < timeline->GetCount(); ++k) {
            const TimeLineMoment* m = timeline->GetMoment(k);
            text += (text.empty() ? "" : " ") + std::to_string(m->time) + ":" +
                    (m->event ? std::string("event") : std::to_string(m->script));
        }
        return text;
    }
};

TEST_F(TimeLineTest, MomentsStayInOrderOfStepOnePerStep) {
    const double t = Real("timeline_add", {});
    // An existing timeline without moments answers 0 and a missing one -1, so the two can be told
    // apart.
    EXPECT_EQ(Real("timeline_max_moment", {t}), 0);
    EXPECT_EQ(Real("timeline_max_moment", {t + 1}), -1);
    EXPECT_EQ(Real("timeline_size", {t + 1}), -1);
    // Steps 10, 5, 20 arrive out of order with scripts 2, 1, 4. Each moment is put at its sorted
    // place, which the searches by step rely on.
    for (double step : {10, 5, 20}) Real("timeline_moment_add_script", {t, step, step / 5});
    EXPECT_EQ(Moments(0), "5:1 10:2 20:4");
    Real("timeline_moment_add_script", {t, 10, 9});
    EXPECT_EQ(Moments(0), "5:1 10:2 20:4") << "a step that holds a moment keeps it";
    // No moment sits at step 7, so clearing it changes nothing; the match is exact and does not
    // fall to a neighbour.
    Real("timeline_moment_clear", {t, 7});
    EXPECT_EQ(Real("timeline_size", {t}), 3);
    Real("timeline_moment_clear", {t, 10});
    EXPECT_EQ(Real("timeline_size", {t}), 2);
    EXPECT_EQ(Real("timeline_max_moment", {t}), 20);
    Real("timeline_clear", {t});
    EXPECT_EQ(Real("timeline_size", {t}), 0);
    {
        // The capture has a block of its own so that it holds just this call's output. The call
        // prints its notice and adds no moment, as the size of 0 below shows.
        qxtest::ConsoleCapture console;
        Real("timeline_moment_add", {t, 3, 0});
        EXPECT_EQ(console.Text(), "timeline_moment_add :: deprecated function\n");
    }
    EXPECT_EQ(Real("timeline_size", {t}), 0);
}

// With moments at 5, 10 and 20, step 7.5 lies between indices 0 and 1: the first at or after it is
// 1, the last at or before it is 0. Past the end the forward search gives the count, 3, and before
// the start the backward one gives -1, so a caller must check the range before using either as an
// index.
TEST_F(TimeLineTest, SearchesFindTheMomentsAroundAStep) {
    CTimeLine& timeline = *TimeLine_Data(TimeLine_Add());
    // An empty timeline follows the same rule: 0 is both the count and one past the end, and -1
    // means nothing came before.
    EXPECT_EQ(timeline.FindFirstAtOrAfter(3), 0);
    EXPECT_EQ(timeline.FindLastAtOrBefore(3), -1);
    for (int32_t step : {5, 10, 20}) timeline.InsertMoment(step, 0);
    struct Case {
        double t;
        int32_t firstAtOrAfter, lastAtOrBefore, exact;
    };
    for (const Case& c : {Case{2, 0, -1, -1}, Case{5, 0, 0, 0}, Case{7.5, 1, 0, -1}, Case{10, 1, 1, 1},
                          Case{20, 2, 2, 2}, Case{21, 3, 2, -1}}) {
        EXPECT_EQ(timeline.FindFirstAtOrAfter(c.t), c.firstAtOrAfter) << c.t;
        EXPECT_EQ(timeline.FindLastAtOrBefore(c.t), c.lastAtOrBefore) << c.t;
        // FindTime takes a whole step, so 7.5 is left out; cast to 7 it would ask a different
        // question.
        if (c.t == int32_t(c.t)) {
            EXPECT_EQ(timeline.FindTime(int32_t(c.t)), c.exact) << c.t;
        }
    }
    // An index outside the list gives time 0, which a real moment at step 0 would also give;
    // GetMoment tells them apart with its null.
    EXPECT_EQ(timeline.GetTime(3), 0);
    EXPECT_EQ(timeline.GetMoment(-1), nullptr);
}

// An index is a timeline's identity, so a delete leaves an empty slot instead of closing the gap.
// With slots 0 to 2 and slot 1 deleted, the next add gets 3 and does not reuse 1.
TEST_F(TimeLineTest, DeletingEmptiesTheSlotAndKeepsLaterIndices) {
    for (int32_t i = 0; i < 3; ++i) TimeLine_Add();
    EXPECT_EQ(Call("timeline_get_name", Reals({2})).text, "__newtimeline2");
    EXPECT_EQ(Real("timeline_delete", {1}), 1);
    // The second delete finds the slot empty, so it returns 0 and reports the error where the
    // first returned 1.
    EXPECT_EQ(Real("timeline_delete", {1}), 0);
    EXPECT_EQ(Runtime_Error_Text(), "Trying to delete non-existing timeline.");
    EXPECT_EQ(Real("timeline_exists", {1}), 0);
    EXPECT_EQ(Call("timeline_name", Reals({1})).text, "<undefined>");
    EXPECT_EQ(TimeLine_Find("__newtimeline2"), 2) << "later timelines keep their indices";
    EXPECT_EQ(Real("timeline_add", {}), 3) << "the new index is the count of slots";
    EXPECT_EQ(Real("timeline_size", {1}), -1);
}

// ---- the chunk ----

class TimeLineChunk : public TimeLineTest {
protected:
    // Builds an image with a "TMLN" chunk from `timelines`, lets `patch` change its bytes and runs
    // TimeLine_Load on it. The result is the error text, empty when the load succeeded; a
    // std::nullopt entry becomes an empty slot.
    template <typename Patch>
    std::string Load(const std::vector<std::optional<qxwriter::TimelineInfo>>& timelines, Patch patch) {
        return roomtest::LoadChunk(
            image_, "TMLN", [&](qxwriter::ImageWriter& w) { qxwriter::AddTimelineChunk(w, timelines); }, patch,
            TimeLine_Load);
    }
    static void Put(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { roomtest::PutU32(bytes, at, value); }
    // Kept as a member so that a test can still look at the image's bytes after Load has returned.
    std::vector<uint8_t> image_;
};

// One moment has an event record with a single action and the other has none, so both forms of a
// moment go through the reader.
qxwriter::TimelineInfo TwoMoments(const std::string& name) {
    qxwriter::TimelineInfo timeline;
    timeline.name = name;
    timeline.moments = {{3, qxwriter::ObjectEventInfo{0, {7}}}, {8, std::nullopt}};
    return timeline;
}

TEST_F(TimeLineChunk, RecordsLoadWithTheirMomentsAndTheImageKeepsItsNames) {
    EXPECT_EQ(Load({TwoMoments("tl_first"), std::nullopt, TwoMoments("tl_third")}, [](auto&, uint32_t) {}), "");
    // The empty slot counts towards the number, which keeps the third timeline at index 2.
    EXPECT_EQ(TimeLine_Number(), 3);
    EXPECT_FALSE(TimeLine_Exists(1));
    EXPECT_EQ(TimeLine_Find("tl_third"), 2);
    EXPECT_EQ(Moments(0), "3:event 8:event") << "a moment without a record gets an event too";
    // The range ends after the 8 letters, so the search does not depend on the terminator.
    const auto name = std::search(image_.begin(), image_.end(), "tl_first", "tl_first" + 8);
    ASSERT_NE(name, image_.end());
    EXPECT_EQ(Real("timeline_delete", {0}), 1);
    EXPECT_EQ(std::string(name, name + 8), "tl_first") << "the image's text stays";
    EXPECT_EQ(TimeLine_Find("tl_first"), -1);
    EXPECT_EQ(TimeLine_Add(), 3);
}

// Each patch breaks one count or offset of an otherwise good image. The load must report it, and
// the count of 0 shows that no partly read timeline stays behind.
TEST_F(TimeLineChunk, DamagedChunksFailTheLoadAndLeaveNoTimelines) {
    // The body: the slot count, one record offset, then the record (name, moment count, moments
    // of step and event offset) and its event record (subtype, action count, action offsets).
    using Patch = void (*)(std::vector<uint8_t>& bytes, uint32_t body);
    struct Case {
        const char* what;
        Patch patch;
    };
    // Follows the first record offset, which counts from the start of the image. It is static so
    // that the case lambdas can use it without a capture, as only captureless lambdas convert to
    // the Patch pointer.
    static constexpr auto record = [](const std::vector<uint8_t>& bytes, uint32_t body) {
        return qxtest::U32At(bytes, body + 4);
    };
    // The counts are chosen to wrap: 2^30 offsets of 4 bytes, or 2^29 moments of 8 bytes, make
    // 2^32, which is 0 in 32 bits. A bound that multiplied in 32 bits would let them pass.
    const Case cases[] = {
        {"slot count beyond the chunk", [](auto& bytes, uint32_t body) { Put(bytes, body, 1u << 30); }},
        {"record outside the chunk", [](auto& bytes, uint32_t body) { Put(bytes, body + 4, 0xFFFFFFF0); }},
        {"moment count beyond the record", [](auto& bytes, uint32_t body) { Put(bytes, record(bytes, body) + 4, 1u << 29); }},
        {"event record outside the chunk",
         [](auto& bytes, uint32_t body) { Put(bytes, record(bytes, body) + 12, 16); }},
        {"action outside the chunk",
         [](auto& bytes, uint32_t body) {
             // Within the event record the first action offset comes after the subtype and the
             // action count, hence the 8. The value written there leaves just four bytes before
             // the end of the image.
             const uint32_t event = qxtest::U32At(bytes, record(bytes, body) + 12);
             Put(bytes, event + 8, uint32_t(bytes.size()) - 4);
         }},
    };
    for (const Case& c : cases) {
        EXPECT_NE(Load({TwoMoments("tl")}, c.patch), "") << c.what;
        EXPECT_EQ(TimeLine_Number(), 0) << c.what;
    }
}

}  // namespace
