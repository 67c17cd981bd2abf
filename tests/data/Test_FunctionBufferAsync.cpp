// Asynchronous buffer saves and loads through their builtins, with the request list replaced by a
// submitter that keeps the requests, so each can be worked and its result read on its own.
#include <cstring>
#include <memory>
#include <vector>

#include "data/Buffer_Async.h"
#include "data/Buffer_Table.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"
#include "data/Function_Buffer.h"
#include "data/Test_FunctionSupport.h"

namespace {
// Calls the asynchronous buffer builtins and then plays the part of the request list by hand. A
// submitter installed by the fixture stores each request in this vector and hands back an id, so a
// call only queues work. Nothing reaches the disk or a target buffer until a test passes the
// request's position to Deliver, which works it, reads its event map and returns the status. Group
// tests depend on the order begin, saves or loads, end, because only the end submits.
std::vector<std::unique_ptr<BufferAsyncRequest>> g_submitted;

// Takes ownership of the request and numbers it by position: after the first push the size is 1,
// so the id is 100 + 1 - 1 = 100, and request n gets 100 + n. Ids from 100 up can't be confused
// with the -1 of a grouped or refused call, or with the 0 returned when there is no submitter.
int32_t KeepRequest(std::unique_ptr<BufferAsyncRequest> request) {
    g_submitted.push_back(std::move(request));
    return 100 + int32_t(g_submitted.size()) - 1;
}

class AsyncBuffers : public BuiltinTest {
protected:
    void SetUp() override {
        BuiltinTest::SetUp();
        DS_ResetState();
        Buffer_Reset();
        BufferAsync_Reset();
        g_submitted.clear();
        // The earlier hook is kept so that TearDown can put it back. The vector is emptied before
        // this, which is what makes ids start at 100 in every test.
        previous_ = BufferAsync_SetSubmitter(KeepRequest);
        Buffer_RegisterFunctions();
    }
    void TearDown() override {
        // A pending load holds its target buffer, so the kept requests are destroyed before
        // Buffer_Reset runs.
        g_submitted.clear();
        BufferAsync_Reset();
        BufferAsync_SetSubmitter(previous_);
        Buffer_Reset();
        DS_ResetState();
        BuiltinTest::TearDown();
    }
    // The buffer is exactly as long as the text, with no terminating zero, so a save of the whole
    // buffer gives back just these bytes.
    int32_t BufferOf(const std::string& bytes, int32_t type = buffer_fixed) {
        int32_t b = Buffer_Create(int32_t(bytes.size()), type, 1);
        std::memcpy(Buffer_Get(b)->GetData(), bytes.data(), bytes.size());
        return b;
    }
    // Works the request and gives the "status" its event would carry, checking the other members.
    double Deliver(size_t which, int32_t id) {
        BufferAsyncRequest& request = *g_submitted.at(which);
        // The work runs on the test's own thread, so the request has to be complete as soon as
        // this returns.
        request.Work();
        EXPECT_TRUE(request.IsComplete());
        int32_t map = -1;
        // Result fills in the index of a map that the test then owns. The status is read out
        // before the map is destroyed below.
        EXPECT_EQ(request.Result(id, map), ASYNC_SAVE_LOAD);
        double status = Member(map, "status");
        EXPECT_EQ(Member(map, "id"), id);
        // The error member stays 0 even for a load that fails with status 0, as every delivery in
        // these tests goes through this check.
        EXPECT_EQ(Member(map, "error"), 0);
        DS_MapDestroy(map);
        return status;
    }
    // A missing key gives -99, which no check expects, so an absent member can't pass for a 0.
    static double Member(int32_t map, const char* key) {
        ScopedValue k;
        k->InitString(key);
        const DS_MapEntry* entry = DS_GetMap(map)->Find(*k);
        return entry ? entry->value.real : -99;
    }

    BufferAsyncSubmit previous_ = nullptr;  // the request list's hook, when the runner is linked in
};

TEST_F(AsyncBuffers, ALoneSaveGoesIntoTheDefaultFolder) {
    int32_t b = BufferOf("abcd");
    // Offset 1 and size 2 pick "bc" out of "abcd". With no group open the request is submitted at
    // once and its id returned.
    EXPECT_EQ(CallReal("buffer_save_async", {b, "slot.bin", 1, 2}), 100);
    EXPECT_FALSE(g_submitted[0]->IsFromGroupEnd());
    Do("buffer_delete", {b});  // the bytes were copied at the call
    EXPECT_FALSE(Exists(save_ + "/default/slot.bin")) << "nothing happens before the request is worked";
    EXPECT_EQ(Deliver(0, 100), 1);
    EXPECT_EQ(qxtest::ReadFile(save_ + "/default/slot.bin"), "bc");

    // A range past the end is cut at the end of the buffer, never read beyond it.
    int32_t c = BufferOf("xyz");
    // Only two bytes remain from offset 1 of "xyz", so the 1000 is cut to 2. On the next line a
    // size of -1 asks for everything from the offset on.
    EXPECT_EQ(CallReal("buffer_save_async", {c, "cut.bin", 1, 1000}), 101);
    EXPECT_EQ(CallReal("buffer_save_async", {c, "rest.bin", 0, -1}), 102);
    Deliver(1, 101);
    Deliver(2, 102);
    EXPECT_EQ(qxtest::ReadFile(save_ + "/default/cut.bin"), "yz");
    EXPECT_EQ(qxtest::ReadFile(save_ + "/default/rest.bin"), "xyz");
}

TEST_F(AsyncBuffers, AGroupIsOneRequestWithOneFolder) {
    int32_t b = BufferOf("12345");
    Do("buffer_async_group_begin", {"slot1"});
    // Inside a group a save only joins the group and returns -1. The one id for all of them comes
    // from the group end.
    EXPECT_EQ(CallReal("buffer_save_async", {b, "a.bin", 0, 2}), -1);
    EXPECT_EQ(CallReal("buffer_save_async", {b, "b.bin", 2, 3}), -1);
    EXPECT_TRUE(g_submitted.empty());
    EXPECT_EQ(CallReal("buffer_async_group_end"), 100);
    ASSERT_EQ(g_submitted.size(), 1u);
    EXPECT_EQ(g_submitted[0]->Group(), "slot1");
    EXPECT_TRUE(g_submitted[0]->IsFromGroupEnd());
    EXPECT_EQ(Deliver(0, 100), 1);
    EXPECT_EQ(qxtest::ReadFile(save_ + "/slot1/a.bin"), "12");
    EXPECT_EQ(qxtest::ReadFile(save_ + "/slot1/b.bin"), "345");
}

TEST_F(AsyncBuffers, LoadsGrowTheirTargetAndReportMissingFiles) {
    Put(save_ + "/default/big.bin", std::string(100, 'q'));
    int32_t target = Buffer_Create(10, buffer_fixed, 1);
    EXPECT_EQ(CallReal("buffer_load_async", {target, "big.bin", 0, -1}), 100);
    // The target is held until the request is done.
    Do("buffer_delete", {target});
    // The refusal is about use, not about the index: the same delete succeeds below, once the
    // request has been worked and has let go.
    EXPECT_EQ(CountReported("Cannot delete buffer, it's in use"), 1);
    EXPECT_EQ(Deliver(0, 100), 1);
    // The target was made as a fixed buffer of 10 bytes, yet the load enlarges it to the file's
    // 100.
    EXPECT_EQ(Buffer_Get(target)->m_size, 100);
    EXPECT_EQ(Buffer_Get(target)->GetData()[99], 'q');
    Do("buffer_delete", {target});
    EXPECT_EQ(Buffer_Get(target), nullptr);

    // The bare name is tried when the group's folder lacks it, save area first, then the bundle.
    Put(bundle_ + "/shipped.bin", "S");
    int32_t other = Buffer_Create(1, buffer_grow, 1);
    EXPECT_EQ(CallReal("buffer_load_async", {other, "shipped.bin", 0, -1}), 101);
    EXPECT_EQ(Deliver(1, 101), 1);
    EXPECT_EQ(Buffer_Get(other)->GetData()[0], 'S');

    EXPECT_EQ(CallReal("buffer_load_async", {other, "nowhere.bin", 0, -1}), 102);
    EXPECT_EQ(Deliver(2, 102), 0);
}

TEST_F(AsyncBuffers, ATargetDeletedByOtherMeansIsNotWritten) {
    Put(save_ + "/default/x.bin", "data");
    int32_t target = Buffer_Create(4, buffer_fixed, 1);
    EXPECT_EQ(CallReal("buffer_load_async", {target, "x.bin", 0, -1}), 100);
    // Buffer_Free skips the in-use refusal that buffer_delete gives, so the target can vanish
    // while its load is pending.
    Buffer_Free(target);
    int32_t reused = Buffer_Create(4, buffer_fixed, 1);
    // The test means something only if the new buffer gets the old index. The load must then
    // notice that it is a different buffer, so the index alone is not enough.
    ASSERT_EQ(reused, target);
    EXPECT_EQ(Deliver(0, 100), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(reused)->GetData()), 4), std::string(4, '\0'));
}

TEST_F(AsyncBuffers, MisuseRaisesTheRuntimeErrors) {
    int32_t b = BufferOf("ab");
    EXPECT_EQ(CallReal("buffer_async_group_end"), -1);
    EXPECT_EQ(CountReported("no matching buffer_group_begin"), 1);
    Do("buffer_async_group_begin", {"g"});
    Do("buffer_async_group_begin", {"h"});
    EXPECT_EQ(CountReported("only one buffer group at a time"), 1);
    // The second begin left a group open: this end complains of missing content, not of a missing
    // begin.
    EXPECT_EQ(CallReal("buffer_async_group_end"), -1);
    EXPECT_EQ(CountReported("no content in group to save"), 1);

    // Each name carries one forbidden character (space, tab, slash, backslash, newline), so five
    // reports mean each was refused.
    for (const char* bad : {"a b", "tab\there", "up/down", "back\\slash", "line\nend"}) {
        Do("buffer_async_group_begin", {bad});
    }
    EXPECT_EQ(CountReported("Group name should not contain whitespace or slash characters."), 5);
    EXPECT_EQ(CallReal("buffer_save_async", {77, "x.bin", 0, 1}), -1);
    EXPECT_EQ(CallReal("buffer_load_async", {77, "x.bin", 0, 1}), -1);
    EXPECT_EQ(CountReported("Illegal Buffer Index"), 2);

    Do("buffer_async_group_begin", {"mixed"});
    Do("buffer_save_async", {b, "s.bin", 0, 1});
    // The save already in the group fixes its kind, so the load is refused at its own call and not
    // at the group end.
    EXPECT_EQ(CallReal("buffer_load_async", {b, "l.bin", 0, 1}), -1);
    EXPECT_EQ(CountReported("mixing async save and loads in the same group"), 1);
}

TEST_F(AsyncBuffers, LoadsMayNotMixTheBundleAndTheSaveArea) {
    Put(bundle_ + "/in_bundle.bin", "b");
    int32_t b = Buffer_Create(4, buffer_grow, 1);
    Do("buffer_async_group_begin", {"g"});
    Do("buffer_load_async", {b, "in_bundle.bin", 0, -1});
    // This file exists in neither place and still counts as a load outside the bundle, which gives
    // 2 files with 1 from the bundle.
    Do("buffer_load_async", {b, "in_save.bin", 0, -1});
    EXPECT_EQ(CallReal("buffer_async_group_end"), -1);
    EXPECT_EQ(CountReported("Do not mix buffer loads from bundle and savedata in one group."), 1);
    // The later load is listed first, so the check walks the group from the newest entry to the
    // oldest.
    EXPECT_NE(Printed().find("LOAD: checking file in_save.bin\nLOAD: checking file in_bundle.bin\n"
                             "LOAD: numFiles 2, numBundleFiles 1\n"),
              std::string::npos);
    EXPECT_TRUE(g_submitted.empty());
    EXPECT_EQ(Buffer_Get(b)->m_useCount, 0) << "the refused loads let go of their target";
}

TEST_F(AsyncBuffers, GroupOptions) {
    EXPECT_EQ(CallReal("buffer_async_group_option", {"subtitle", "Saving"}), 1);
    EXPECT_EQ(CallReal("buffer_async_group_option", {"showdialog", 1}), 1);
    // The return value does not tell whether an option was taken: this one gives 0 although its
    // value is stored, as read back below.
    EXPECT_EQ(CallReal("buffer_async_group_option", {"saveslotsize", 4096}), 0);
    EXPECT_EQ(BufferAsync_Options().subtitle, "Saving");
    EXPECT_TRUE(BufferAsync_Options().showDialog);
    EXPECT_EQ(BufferAsync_Options().saveSlotSize, 4096);

    EXPECT_EQ(CallReal("buffer_async_group_option", {"temprloc", save_ + "/temp"}), 0);
    EXPECT_TRUE(LoadSave_IsWhitelistedPrefix(eWhitelist_Save, (save_ + "/temp/x.bin").c_str()));
    // Option names are case-sensitive. An unknown one also returns 0, so only the printed line
    // tells it from saveslotsize.
    EXPECT_EQ(CallReal("buffer_async_group_option", {"Subtitle", "x"}), 0);
    EXPECT_NE(Printed().find("unknown option Subtitle passed to F_BUFFER_Async_Group_Option\n"), std::string::npos);
}

TEST_F(AsyncBuffers, WithoutARequestListTheWorkIsDoneAtOnce) {
    BufferAsync_SetSubmitter(nullptr);
    int32_t b = BufferOf("now");
    // With no submitter the save is carried out inside the call, which returns 0, and the file is
    // there without a Deliver.
    EXPECT_EQ(CallReal("buffer_save_async", {b, "now.bin", 0, -1}), 0);
    EXPECT_EQ(qxtest::ReadFile(save_ + "/default/now.bin"), "now");
}
}  // namespace
