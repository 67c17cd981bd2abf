// Saving a running game and loading it back, from a file and from a buffer: the load waits for
// the next frame, restores rooms, instances, variables, globals and counters, and a damaged save
// leaves the game as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Test_BuiltinCall.h"
#include "common/Test_LoopGame.h"
#include "common/Test_Support.h"
#include "core/Game_Globals.h"
#include "core/Image_Counts.h"
#include "core/Object_Base.h"
#include "core/Variable_Globals.h"
#include "core/Variable_Names.h"
#include "data/Buffer_Core.h"
#include "data/Buffer_Record.h"
#include "data/Buffer_Table.h"
#include "data/LoadSave_Paths.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "room/Room_Run.h"
#include "room/Room_Table.h"
#include "runner/Game_Save.h"
#include "runner/Runner_Loop.h"
#include "runner/Runner_LoopState.h"

namespace {

using namespace looptest;
using calltest::Call;
using calltest::Num;
using calltest::Str;

constexpr int32_t kGlobals = 2;
constexpr int32_t kInstanceSlots = 2;
const char* const kDamaged = "WARNING: Game load failed, the saved game is damaged";

RoomSpecNamed Room(const char* name) {
    RoomSpecNamed room;
    room.name = name;
    return room;
}

std::string Caption(const ScriptString* caption) { return caption && caption->text ? caption->text : ""; }

// What a load must restore or leave alone, except the frame counter, which every frame moves.
std::string Fingerprint() {
    std::string print = "room " + std::to_string(Room_CurrentIndex) + " rooms " + std::to_string(RoomTable::Length()) +
                        " next " + std::to_string(Room_NextInstanceId) + " tile " + std::to_string(Room_NextTileId);
    const RunnerGlobals& g = g_RunnerGlobals;
    print += " score " + std::to_string(g.score) + " lives " + std::to_string(g.lives) + " health " +
             std::to_string(g.health) + " captions [" + Caption(g.captionScore) + "|" + Caption(g.captionLives) + "|" +
             Caption(g.captionHealth) + "]";
    print += " global " + std::to_string(GlobalVariableObject->GetSlot(0)->real);
    for (CInstance* i = Room_Current()->active.head; i; i = i->m_pNext) {
        print += " #" + std::to_string(i->id) + "@" + std::to_string(i->x) + "=" + std::to_string(i->GetSlot(0)->real);
        if (Instance_FindById(i->id) != i) print += "(unmapped)";
    }
    return print;
}

class GameSave : public ::testing::Test {
protected:
    GameSave() {
        GameSpec spec;
        spec.objects = {{"obj_a", {{ev_step, 0}}}};
        spec.rooms = {Room("room0"), Room("room1")};
        game_ = std::make_unique<LoopGame>(spec);
    }
    ~GameSave() override {
        game_.reset();
        ImageCounts_Reset();
    }

    // A running game in room 0 with two instances that carry variables, a global variable and
    // some of the runner's globals set. Instances are made once the variable tables exist, so
    // each has its slots.
    void SetUp() override {
        ASSERT_TRUE(game_->Start());
        LoadSave_SetSavePrePend(dir_.Path() + "/");
        ImageCounts_SetGlobalVariableCount(kGlobals);
        Code_Variable_AllocTables(kGlobals, kInstanceSlots);
        first_ = Room_Current()->CreateInstance(10, 20, 0);
        second_ = Room_Current()->CreateInstance(30, 40, 0);
        *first_->GetSlot(0) = ScriptValue::FromReal(7);
        *second_->GetSlot(0) = ScriptValue::FromReal(8);
        *GlobalVariableObject->GetSlot(0) = ScriptValue::FromReal(42);
        g_RunnerGlobals.score = 120;
        g_RunnerGlobals.lives = 3;
        g_RunnerGlobals.health = 55.5;
        SetCaption(g_RunnerGlobals.captionScore, "Points: ");
        game_->Frames(1);
        game_->TakeLog();
    }

    static void SetCaption(ScriptString*& caption, const char* text) {
        ScriptString_Release(caption);
        caption = ScriptString::Create(text);
    }

    // Everything a load must undo: another room visited and back, instances moved, destroyed
    // and made, globals and variables changed.
    void ChangeEverything() {
        Call("room_goto", {Num(1)});
        game_->Frames(1);
        Call("room_goto", {Num(0)});
        game_->Frames(1);
        Room_Current()->CreateInstance(50, 60, 0);
        *GlobalVariableObject->GetSlot(0) = ScriptValue::FromReal(-1);
        g_RunnerGlobals.score = 9;
        g_RunnerGlobals.health = 1;
        SetCaption(g_RunnerGlobals.captionLives, "Lives: ");
        game_->TakeLog();
    }

    // The bytes of a save written to a fresh buffer.
    static std::vector<uint8_t> SaveBytes() {
        const int32_t index = Buffer_Create(1024, buffer_grow, 1);
        EXPECT_TRUE(GameSave_ToBuffer(index));
        IBuffer* buffer = Buffer_Get(index);
        std::vector<uint8_t> bytes(buffer->GetData(), buffer->GetData() + buffer->m_cursor);
        Buffer_Free(index);
        return bytes;
    }

    static int32_t BufferHolding(const std::vector<uint8_t>& bytes) {
        const int32_t index = Buffer_Create(int32_t(bytes.size()), buffer_grow, 1);
        Buffer_Get(index)->WriteData(bytes.data(), 1, int32_t(bytes.size()));
        Buffer_Get(index)->Seek(0, 0);
        return index;
    }

    // Saves the game to slot.sav with the file size limit at `limit` bytes and ends the process
    // (killed by SIGXFSZ at the limit unless that signal is ignored).
    [[noreturn]] static void SaveUnderSizeLimit(rlim_t limit) {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        const rlimit size{limit, limit};
        setrlimit(RLIMIT_FSIZE, &size);
        Call("game_save", {Str("slot.sav")});
        std::_Exit(0);
    }

    std::unique_ptr<LoopGame> game_;
    qxtest::TempDir dir_;
    CInstance* first_ = nullptr;
    CInstance* second_ = nullptr;
};

TEST_F(GameSave, ALoadWaitsForTheNextFrameAndRestoresTheWholeGame) {
    for (const bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "file" : "buffer");
        const std::string saved = Fingerprint();
        const int32_t frames = g_Loop.frameCounter;
        const std::vector<int32_t> ids = {first_->id, second_->id};
        const int32_t index = Buffer_Create(1024, buffer_grow, 1);
        if (fromFile) Call("game_save", {Str("slot.sav")});
        else Call("game_save_buffer", {Num(index)});

        ChangeEverything();
        const std::string changed = Fingerprint();
        ASSERT_NE(changed, saved);
        Buffer_Get(index)->Seek(0, 0);
        if (fromFile) Call("game_load", {Str("slot.sav")});
        else Call("game_load_buffer", {Num(index)});
        EXPECT_EQ(Fingerprint(), changed) << "the load waits for the frame";

        game_->Frames(1);
        EXPECT_EQ(Fingerprint(), saved);
        EXPECT_EQ(g_Loop.frameCounter, frames + 1);
        EXPECT_EQ(Caption(g_RunnerGlobals.captionLives), "") << "never set: saved and loaded as empty text";
        // The stages of that frame already ran on the loaded instances.
        EXPECT_EQ(game_->TakeLog(), (std::vector<std::string>{"obj_a_3_0 " + std::to_string(ids[0]),
                                                              "obj_a_3_0 " + std::to_string(ids[1])}));
        EXPECT_EQ(InstancesOf("obj_a").size(), 2u) << "the object's lists hold the loaded instances";
        first_ = Instance_FindById(ids[0]);
        second_ = Instance_FindById(ids[1]);
        ASSERT_NE(first_, nullptr);
        Buffer_Free(index);
    }
}

TEST_F(GameSave, TheSecondLoadOfAFrameIsRefusedAndTheFirstApplied) {
    Call("game_save", {Str("first.sav")});
    const std::string first = Fingerprint();
    g_RunnerGlobals.score = 500;
    Call("game_save", {Str("second.sav")});
    calltest::ConsoleText console;
    Call("game_load", {Str("first.sav")});
    Call("game_load", {Str("second.sav")});
    const int32_t index = Buffer_Create(16, buffer_grow, 1);
    Call("game_load_buffer", {Num(index)});
    EXPECT_NE(console.Text().find("WARNING: Load game being ignored due to load game already queued"),
              std::string::npos);
    game_->Frames(1);
    EXPECT_EQ(Fingerprint(), first);
}

TEST_F(GameSave, MissingFilesAndBuffersOnlyWarn) {
    const std::string before = Fingerprint();
    calltest::ConsoleText console;
    Call("game_load", {Str("nothing.sav")});
    Call("game_load_buffer", {Num(77)});
    game_->Frames(1);
    EXPECT_NE(console.Text().find("WARNING: Game load failed,  not found"), std::string::npos);
    EXPECT_NE(console.Text().find("WARNING: No buffer available for 77"), std::string::npos);
    EXPECT_EQ(Fingerprint(), before);
}

// The buffer is looked up when the load runs: one deleted after queueing loads nothing.
TEST_F(GameSave, ABufferDeletedBeforeTheFrameLoadsNothing) {
    const int32_t index = BufferHolding(SaveBytes());
    ChangeEverything();
    const std::string changed = Fingerprint();
    Call("game_load_buffer", {Num(index)});
    Buffer_Free(index);
    calltest::ConsoleText console;
    game_->Frames(1);
    EXPECT_EQ(Fingerprint(), changed);
    EXPECT_NE(console.Text().find("WARNING: No buffer available for " + std::to_string(index)), std::string::npos);
}

TEST_F(GameSave, ABufferWhoseCursorIsNotAtASaveFailsTheFormatTest) {
    g_RunnerGlobals.gameId = 1234;
    const int32_t index = BufferHolding(SaveBytes());
    ChangeEverything();
    const std::string changed = Fingerprint();
    Buffer_Get(index)->Seek(0, 4);
    Call("game_load_buffer", {Num(index)});
    game_->Frames(1);
    EXPECT_EQ(GameLoad_LastFormat(), 1234);
    EXPECT_EQ(Fingerprint(), changed);
    Buffer_Free(index);
}

TEST_F(GameSave, ALoadRequestAtTheEndOfAFrameQueuesThePendingSave) {
    Call("game_save", {Str("pending.sav")});
    const std::string saved = Fingerprint();
    ChangeEverything();
    GameLoad_SetPendingName("pending.sav");
    New_Room = NEW_ROOM_LOAD_GAME;
    game_->Frames(2);
    EXPECT_EQ(Fingerprint(), saved);
}

// Offsets of the sections of a save, worked out from what the writers produce.
struct Layout {
    size_t globals, variables, rooms, total;
};

Layout SaveLayout(size_t total) {
    Buffer_Standard scratch(64, buffer_grow, 1);
    GameSave_WriteGlobals(&scratch);
    const size_t globals = size_t(scratch.m_cursor);
    BufferRecordWriter out(&scratch);
    Variable_SaveGlobals(out);
    const size_t variables = size_t(scratch.m_cursor) - globals;
    return {globals, variables, total - globals - variables - 8, total};
}

void PutS32(std::vector<uint8_t>& bytes, size_t at, int32_t value) { std::memcpy(&bytes[at], &value, 4); }

size_t FindPair(const std::vector<uint8_t>& bytes, int32_t a, int32_t b) {
    const int32_t pair[2] = {a, b};
    for (size_t at = 0; at + 8 <= bytes.size(); ++at)
        if (std::memcmp(&bytes[at], pair, 8) == 0) return at;
    return bytes.size();
}

TEST_F(GameSave, TruncatedAndCorruptedSavesFailAndTheGameGoesOn) {
    const std::vector<uint8_t> good = SaveBytes();
    const Layout at = SaveLayout(good.size());
    const size_t roomsStart = at.globals + at.variables;
    const size_t activeCount = FindPair(good, 2, Room_Current()->active.head->id);
    ASSERT_LT(activeCount, good.size());
    ChangeEverything();  // so that a half-applied load shows

    struct Damage {
        const char* what;
        size_t keep;       // bytes kept
        size_t offset;     // where `value` is written, when below keep
        int32_t value;
    };
    const size_t all = good.size(), none = SIZE_MAX;
    // The virtual-button table ends the save: format and count, then 128 entries of 2 + 2 + 40 bytes.
    const size_t buttons = all - (8 + 128 * 44);
    const Damage cases[] = {
        {"empty", 0, none, 0},
        {"format only", 4, none, 0},
        {"globals cut", at.globals - 1, none, 0},
        {"variables cut", at.globals + at.variables / 2, none, 0},
        {"no rooms", roomsStart, none, 0},
        {"room header cut", roomsStart + 8, none, 0},
        {"room record cut", activeCount + 6, none, 0},
        {"no buttons", buttons, none, 0},
        {"button entries cut", all - 20, none, 0},
        {"one byte short", all - 1, none, 0},
        {"room index outside the table", all, 8, 5},
        {"room index negative", all, 8, -1},
        {"room table longer than the bytes", all, roomsStart, 0x7FFFFFFF},
        {"room table negative", all, roomsStart, -3},
        {"current room slot empty", all, roomsStart + 12, 0},
        {"instance count beyond the bytes", all, activeCount, 0x10000000},
        {"instance count negative", all, activeCount, -1},
        {"button format", all, buttons, 850},
        {"more buttons than the table holds", all, buttons + 4, 129},
    };
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.what);
        std::vector<uint8_t> bytes(good.begin(), good.begin() + long(damage.keep));
        if (damage.offset < damage.keep) PutS32(bytes, damage.offset, damage.value);
        const std::string before = Fingerprint();
        const int32_t index = BufferHolding(bytes);
        calltest::ConsoleText console;
        Call("game_load_buffer", {Num(index)});
        game_->Frames(1);
        EXPECT_EQ(Fingerprint(), before);
        if (damage.keep > 4) {
            EXPECT_NE(console.Text().find(kDamaged), std::string::npos);
        }
        Buffer_Free(index);
    }

    // A file cut short fails the same way.
    qxtest::WriteFile(dir_.File("cut.sav"), std::string(good.begin(), good.begin() + long(roomsStart + 20)));
    const std::string before = Fingerprint();
    Call("game_load", {Str("cut.sav")});
    game_->Frames(1);
    EXPECT_EQ(Fingerprint(), before);

    // And the good save still loads after all of them.
    const int32_t index = BufferHolding(good);
    Call("game_load_buffer", {Num(index)});
    game_->Frames(1);
    EXPECT_EQ(InstancesOf("obj_a").size(), 2u);
    Buffer_Free(index);
}

// A save goes to a pending file beside the old one, synced and renamed over it: a save cut short at
// any byte, by a full disk or by the process being killed, leaves the previous save loadable, and
// the first use of the save area afterwards removes what the killed save left.
TEST_F(GameSave, ASaveCutShortAtAnyByteLeavesThePreviousSaveLoadable) {
    Call("game_save", {Str("slot.sav")});
    const std::string saved = Fingerprint();
    ChangeEverything();
    const size_t size = SaveBytes().size();
    const auto pending = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir_.Path()))
            n += e.path().filename().string().starts_with(".qxsave-") ? 1 : 0;
        return n;
    };
    for (const rlim_t limit : {rlim_t(0), rlim_t(1), rlim_t(size / 2), rlim_t(size - 1)}) {
        EXPECT_EXIT((signal(SIGXFSZ, SIG_IGN), SaveUnderSizeLimit(limit)), ::testing::ExitedWithCode(0), "")
            << limit;
        EXPECT_EQ(pending(), 0) << "a failed write leaves nothing beside the save";
        EXPECT_EXIT(SaveUnderSizeLimit(limit), ::testing::KilledBySignal(SIGXFSZ), "") << limit;
        EXPECT_EQ(pending(), 1) << "a killed write leaves its pending file";
        LoadSave_SetSavePrePend(dir_.Path() + "/");  // as the next run of the game starts
        Call("game_load", {Str("slot.sav")});
        EXPECT_EQ(pending(), 0) << "swept on the first use of the save area";
        game_->Frames(1);
        EXPECT_EQ(Fingerprint(), saved) << limit;
        ChangeEverything();
    }
}

// A link planted in the save area leads nowhere: the save is refused or replaces the link.
TEST_F(GameSave, ASaveNeverFollowsALinkOutOfTheSaveArea) {
    qxtest::TempDir outside;
    qxtest::WriteFile(outside.File("victim.sav"), "precious");
    std::filesystem::create_directory_symlink(outside.Path(), dir_.File("link"));
    std::filesystem::create_symlink(outside.File("victim.sav"), dir_.File("flink.sav"));
    Call("game_save", {Str("link/slot.sav")});
    Call("game_save", {Str("link/victim.sav")});
    Call("game_save", {Str("flink.sav")});
    EXPECT_EQ(qxtest::ReadFile(outside.File("victim.sav")), "precious");
    EXPECT_FALSE(std::filesystem::exists(outside.File("slot.sav")));
    EXPECT_FALSE(std::filesystem::is_symlink(dir_.File("flink.sav")));
    const std::string saved = Fingerprint();
    ChangeEverything();
    Call("game_load", {Str("flink.sav")});
    game_->Frames(1);
    EXPECT_EQ(Fingerprint(), saved);
}

}  // namespace
