// The achievement cache: its file read whole records at a time and written back unchanged, the
// dispatcher's states, and the achievement and social-dashboard builtins on a platform without
// an achievement service.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Test_BuiltinCall.h"
#include "common/Test_Support.h"
#include "core/Error_Runtime.h"
#include "data/LoadSave_Paths.h"
#include "platform/Achievement_Cache.h"
#include "platform/Platform_Hooks.h"
#include "platform/Test_PlatformSupport.h"

namespace {

using calltest::Call;
using calltest::Num;
using calltest::Str;

// A record's value field holds raw bits, so the float is copied bit for bit and not converted:
// 50.0f gives 0x42480000, where a cast would give 50.
uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// One record of kind 2, "hello" and 50.0, then one of kind 1, "score" and 1234.
const std::string kOne("\x02\0\0\0hello\0\0\0\x48\x42", 14);
// The explicit length is needed because the literal holds zero bytes, where a plain C string would
// end. Its 14 bytes are 4 for the kind, 5 letters, a zero byte and 4 for the value, low byte
// first: 1234 is 0x4D2, so D2 04 00 00.
const std::string kTwo = kOne + std::string("\x01\0\0\0score\0\xd2\x04\0\0", 14);

class AchievementCache : public platformtest::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        LoadSave_SetSavePrePend(save_.Path());
    }
    std::string File() const { return save_.File("playerachievementcache.dat"); }
    // The file must be in place before the load, and the reset clears the cache so that a second
    // call in the same test starts from the new file alone.
    void LoadFrom(const std::string& bytes) {
        qxtest::WriteFile(File(), bytes);
        AchievementCache_Reset();
        AchievementCache_Load();
    }
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const AchievementCacheRecord& record : AchievementCache_Records()) names.push_back(record.name);
        return names;
    }

    qxtest::TempDir save_;
};

TEST_F(AchievementCache, TheFileOfAnEarlierRunIsWrittenBackByteForByte) {
    ASSERT_EQ(kOne.size(), 14u);
    LoadFrom(kOne);
    const std::vector<AchievementCacheRecord> records = AchievementCache_Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, 2);
    EXPECT_EQ(records[0].name, "hello");
    EXPECT_EQ(records[0].value, FloatBits(50.0f));
    // Removing the file first means the bytes compared below can only come from the write made at
    // shutdown.
    std::filesystem::remove(File());
    Platform_Shutdown();
    EXPECT_EQ(qxtest::ReadFile(File()), kOne);

    LoadFrom(kTwo);
    EXPECT_EQ(Names(), (std::vector<std::string>{"hello", "score"}));
    EXPECT_EQ(AchievementCache_Records()[1].value, 1234u);
    EXPECT_EQ(qxtest::ReadFile(File()), kTwo);
    // The writes go through a temporary file that is renamed: nothing else is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(save_.Path()), {}), 1);
}

TEST_F(AchievementCache, ACutFileLoadsItsWholeRecordsOnly) {
    struct Case {
        size_t length;
        std::vector<std::string> names;
    };
    // The first record fills bytes 0 to 13 and the second bytes 14 to 27. Length 3 cuts the kind,
    // 4 leaves no name, 10 ends just after the name's zero byte and 13 lacks one byte of the
    // value. Lengths 24 and 27 repeat those last two cuts 14 bytes further on.
    const Case cases[] = {
        {0, {}},        {3, {}},        {4, {}},         {9, {}},  // kind, name without its zero byte
        {10, {}},       {13, {}},       {14, {"hello"}},          // the value cut, then whole
        {15, {"hello"}}, {24, {"hello"}}, {27, {"hello"}}, {28, {"hello", "score"}},
    };
    for (const Case& c : cases) {
        LoadFrom(kTwo.substr(0, c.length));
        EXPECT_EQ(Names(), c.names) << c.length;
        // A cut tail is not kept: the file holds what was loaded (an empty list writes nothing).
        if (!c.names.empty()) {
            EXPECT_EQ(qxtest::ReadFile(File()), kTwo.substr(0, 14 * c.names.size())) << c.length;
        }
    }
}

TEST_F(AchievementCache, TheDispatcherHandsOnTheHeadAndWaitsAfterADrop) {
    AchievementCache_Process();  // idle without a service
    Achievements_SetAvailable(true);
    AchievementCache_Add(7, "odd", 1);
    AchievementCache_Add(1, "score", 10);
    AchievementCache_Add(2, "progress", FloatBits(0.5f));
    // The head has kind 7, so this call drops it, and the drop alone starts a wait of 600 calls.
    // The 599 calls below leave the wait one short, and the call after them ends it.
    AchievementCache_Process();
    EXPECT_EQ(Names(), (std::vector<std::string>{"score", "progress"})) << "an unknown kind is dropped";
    EXPECT_EQ(AchievementCache_State(), ACHCACHE_BACKOFF);
    EXPECT_EQ(AchievementCache_Backoff(), 600);
    for (int i = 0; i < 599; ++i) AchievementCache_Process();
    EXPECT_EQ(AchievementCache_State(), ACHCACHE_BACKOFF);
    AchievementCache_Process();
    EXPECT_EQ(AchievementCache_State(), ACHCACHE_IDLE);

    AchievementCache_Process();
    EXPECT_EQ(AchievementCache_State(), ACHCACHE_SENDING);
    // The outcome is reported first, and the checks come after one more Process call. A failure
    // puts the head behind the other records and starts the wait again, so one refused report does
    // not hold up those after it.
    AchievementCache_Report(ACHCACHE_FAILED);
    AchievementCache_Process();
    EXPECT_EQ(Names(), (std::vector<std::string>{"progress", "score"})) << "a refused report waits at the tail";
    EXPECT_EQ(AchievementCache_State(), ACHCACHE_BACKOFF);
    for (int i = 0; i < 600; ++i) AchievementCache_Process();
    // The 600 calls above use up the wait, and this one hands on the new head, "progress". Once
    // reported as sent it leaves the list, and the state returns to idle without a wait.
    AchievementCache_Process();
    AchievementCache_Report(ACHCACHE_SENT);
    AchievementCache_Process();
    EXPECT_EQ(Names(), (std::vector<std::string>{"score"}));
    EXPECT_EQ(AchievementCache_State(), ACHCACHE_IDLE);
}

TEST_F(AchievementCache, TheBuiltinsCheckTheirArgumentsAndPostNothingWithoutAService) {
    ScriptValue integer = ScriptValue::OfKind(VALUE_INT32);
    integer.i32 = 10;
    struct Case {
        const char* name;
        std::vector<ScriptValue> args;
        const char* result;
        const char* error;
    };
    std::vector<Case> cases;
    cases.push_back({"achievement_post", {Str("a"), Num(10)}, "<real 0>", ""});
    cases.push_back({"achievement_post", {Str("a")}, "<real 0>", "Illegal argument count"});
    cases.push_back({"achievement_post", {Num(1), Num(10)}, "<real 0>", "Illegal argument type"});
    cases.push_back({"achievement_increment", {Str("a"), integer}, "<real 0>", "Illegal argument type"});
    cases.push_back({"Tarrow_PostScore", {Str("a"), Num(10), Num(1)}, "<real 0>", "Illegal argument count"});
    cases.push_back({"achievement_available", {}, "<real 0>", ""});
    cases.push_back({"achievement_event", {Str("e")}, "<real 0>", ""});
    cases.push_back({"achievement_login", {}, "<kind 5>", ""});
    cases.push_back({"achievement_load_leaderboard", {Str("b"), Num(1), Num(2), Num(3)}, "<real 0>", ""});
    cases.push_back({"openfeint_accept_challenge", {}, "", ""});
    cases.push_back({"achievement_login_status", {}, "<real 0>", ""});
    cases.push_back({"achievement_map_leaderboard", {Str("a"), Str("b")}, "<kind 5>", ""});
    // The arguments are moved out of the case, so each case can run only once. The error flag is
    // cleared first, or one refusal would be read as the next case's. A refused call answers real
    // 0 as well, so the error text tells it from an accepted one.
    for (Case& c : cases) {
        Runtime_Error_ClearFlag();
        Call call(c.name, std::move(c.args));
        EXPECT_EQ(platformtest::Describe(call.Result()), c.result) << c.name;
        EXPECT_EQ(Runtime_Error_Flag() ? Runtime_Error_Text() : "", c.error) << c.name;
    }
    EXPECT_TRUE(AchievementCache_Records().empty());
    EXPECT_NE(console_.Text().find("Calling F_Tarrow_AchievementEvent\n"), std::string::npos);
}

}  // namespace
