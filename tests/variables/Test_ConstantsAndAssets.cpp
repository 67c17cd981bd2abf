// The constant table (builtin constants, game macros, the two lookups) and the resource family:
// its registration order and the asset lookups by name across every resource kind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/Asset_Services.h"
#include "common/Test_InstanceWorld.h"
#include "core/Code_Builtins.h"
#include "core/Code_Constant.h"
#include "core/MemoryManager.h"
#include "core/Script_Table.h"
#include "platform/Platform_Services.h"
#include "room/Room_Run.h"
#include "room/Room_Table.h"
#include "runner/Asset_Lookup.h"
#include "runner/Function_Resource.h"
#include "runner/Runner_Startup.h"

namespace {

// Checks name lookups over a freshly filled constant table, and the resource builtins that answer
// for assets by index and by name. Each test gets its own fixture: modules are reset and the table
// filled before it, then the table is freed and the modules reset after it, so tests can add
// macros, sprites or rooms freely. The derived fixture builds on that table and registers only the
// resource family, then calls builtins by table index. Both share the constants because the asset
// lookup falls back on them once the asset kinds have no match.
class Constants : public ::testing::Test {
protected:
    Constants() {
        Runner_ResetModules();
        InitConstants();
    }
    // As start-up fills the table: the builtin constants, then the platform's.
    static void InitConstants() {
        // This must come first: it starts the table afresh, so anything the platform had added
        // before it would be dropped.
        Code_Constant_Init();
        Platform_RegisterConstants();
    }
    ~Constants() override {
        Code_Constant_Free();
        Runner_ResetModules();
    }

    // A missing name fails the expectation but does not stop the test, so a number is still
    // needed. -12345 avoids reading through null and matches none of the expected values.
    static double Found(const char* name) {
        const ScriptValue* value = Code_Constant_Find(name);
        EXPECT_NE(value, nullptr) << name;
        return value ? value->real : -12345;
    }
    // {found, value} of the asset lookup.
    static std::pair<bool, double> Asset(const char* name) {
        ScriptValue out = ScriptValue::OfKind(VALUE_UNDEFINED);
        const bool found = Code_Constant_LookupAsset(name, out);
        return {found, out.real};
    }
};

TEST_F(Constants, BuiltinValuesAreFoundIgnoringCase) {
    struct Case {
        const char* name;
        double value;
    };
    // Values are compared exactly. The one for pi is the single-precision pi widened to double, so
    // 3.141592653589793 would not match. The two spellings of VK_LEFT and the two names for
    // 0xC0C0C0 show that case is ignored and that values may repeat.
    const Case cases[] = {
        {"self", -1},           {"noone", -4},         {"VK_LEFT", 37},       {"Vk_Left", 37},
        {"pi", 3.1415927410125732}, {"c_silver", 0xC0C0C0}, {"c_ltgray", 0xC0C0C0}, {"c_orange", 0x40A0FF},
        {"bm_inv_dest_colour", 10}, {"ev_step", 3},     {"ev_gui", 64},        {"gp_axisrv", 32788},
        {"cr_size_all", -22},   {"phy_joint_angle", 8}, {"timezone_utc", 1},  {"ugc_match_ControllerBindings", 11},
        // the platform's, added last
        {"os_windows", 0},      {"device_tablet", 2},  {"asset_room", 3},     {"asset_unknown", -1},
        {"fb_login_forcing_safari", 5},
    };
    for (const Case& c : cases) EXPECT_EQ(Found(c.name), c.value) << c.name;
    EXPECT_EQ(Code_Constant_Find("cr_size_missing"), nullptr);
    EXPECT_EQ(Code_Constant_Find(nullptr), nullptr);
}

TEST_F(Constants, AssetLookupComparesNamesExactly) {
    // Unlike the constant lookup, which finds VK_LEFT as well, this one needs the stored spelling.
    // A miss gives false with -1 in the value.
    EXPECT_EQ(Asset("vk_left"), std::make_pair(true, 37.0));
    EXPECT_EQ(Asset("VK_LEFT"), std::make_pair(false, -1.0));
    EXPECT_EQ(Asset("no_such_name"), std::make_pair(false, -1.0));
}

TEST_F(Constants, GameMacrosAreTrimmedAndShadowBuiltins) {
    const int32_t before = Code_Constant_Count();
    EXPECT_TRUE(Code_Constant_AddMacro("  c_red\t"));
    EXPECT_TRUE(Code_Constant_AddMacro("_Max_Lives2"));
    // Both macros count although c_red was already a builtin: a duplicate name is added as a new
    // entry, and the old one stays in the table behind it.
    EXPECT_EQ(Code_Constant_Count(), before + 2);
    EXPECT_EQ(Found("C_RED"), 0);  // the later entry wins
    EXPECT_EQ(Asset("c_red"), std::make_pair(true, 0.0));
    EXPECT_EQ(Found("_max_lives2"), 0);
}

TEST_F(Constants, InvalidMacroNamesAreRefusedWithTheMessage) {
    const int32_t before = Code_Constant_Count();
    // In order: a leading digit, a character outside letters, digits and underscore, nothing,
    // nothing after trimming, high bytes inside the name where trimming does not reach, and null.
    const char* const names[] = {"9lives", "max-lives", "", "   ", "caf\xC3\xA9s x", nullptr};
    for (const char* name : names) {
        // Only one capture may be open at a time, so each pass must fetch its text before the next
        // begins.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Code_Constant_AddMacro(name)) << (name ? name : "(null)");
        const std::string shown = testing::internal::GetCapturedStderr();
        // Compares pointers, not text, to pick the first name; only its message is checked,
        // including the two blanks after the name.
        if (name == names[0]) {
            EXPECT_NE(shown.find("Constant name 9lives  is not valid."), std::string::npos) << shown;
        }
    }
    EXPECT_EQ(Code_Constant_Count(), before);
}

TEST_F(Constants, TrimmingTreatsControlAndHighBytesAsBlanks) {
    struct Case {
        const char* text;
        const char* trimmed;
    };
    // Only the ends are trimmed: in the second case the high bytes go but the blank between x and
    // y stays.
    const Case cases[] = {
        {"  abc\t\n", "abc"}, {"\x80x y\xFF", "x y"}, {"", ""}, {" \x01 ", ""}, {"a", "a"},
    };
    for (const Case& c : cases) {
        // Must start as null, since the call frees whatever the slot already holds before storing
        // the new copy.
        char* slot = nullptr;
        String_TrimCopy(slot, c.text);
        // Text that trims to nothing still gives an allocated empty string; only null text leaves
        // the slot null.
        ASSERT_NE(slot, nullptr);
        EXPECT_STREQ(slot, c.trimmed) << c.text;
        String_TrimCopy(slot, nullptr);  // frees what it held
        EXPECT_EQ(slot, nullptr);
    }
}

TEST_F(Constants, AnotherInitStartsTheTableAfresh) {
    const int32_t count = Code_Constant_Count();
    Code_Constant_AddMacro("extra");
    InitConstants();
    // An equal count shows that the extra entry went and that the builtin and platform constants
    // were not added twice.
    EXPECT_EQ(Code_Constant_Count(), count);
    EXPECT_EQ(Code_Constant_Find("extra"), nullptr);
}

// ---- the resource family ----

class Resources : public Constants {
protected:
    Resources() {
        // Ids are places in the table, so it has to be empty before the family registers;
        // otherwise sprite_name would not be 0.
        Code_Function_Free();
        Resource_RegisterFunctions();
    }

    // The table index: the lookup by name would answer for scripts and the interpreter first.
    static int32_t IdOf(const char* name) {
        const BuiltinTable& table = Code_Function_Table();
        for (int32_t i = 0; i < table.count; ++i)
            if (std::string(table.entries[i].name) == name) return i;
        return FUNCTION_ID_NONE;
    }
    static BuiltinRoutine RoutineOf(const char* name) {
        const char* found = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t args = 0;
        uint8_t flag = 0;
        Code_Function_GetInfo(IdOf(name), found, routine, args, flag);
        return routine;
    }
    // The builtin's result as a real, or its text.
    static ScriptValue Call(const char* name, ScriptValue argument) {
        // The argument's payload is released here, so callers must not free it. The result's
        // payload passes to the caller, who frees it when it holds text.
        ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
        ScriptValue* args[] = {&argument};
        Code_CallBuiltin(nullptr, nullptr, result, 1, IdOf(name), args);
        argument.FreePayload();
        return result;
    }
    static double CallReal(const char* name, const char* text) {
        ScriptValue argument = ScriptValue::OfKind(VALUE_UNDEFINED);
        argument.InitString(text);
        return Call(name, argument).real;
    }
    static std::string CallText(const char* name, double index) {
        ScriptValue result = Call(name, ScriptValue::FromReal(index));
        // The text is copied before the payload is freed, and a result without text reads as
        // empty.
        std::string text = result.GetText() ? result.GetText() : "";
        result.FreePayload();
        return text;
    }
};

TEST_F(Resources, FamilyRegistersInItsOrder) {
    struct Place {
        const char* name;
        int32_t id;
    };
    // A builtin added or removed in the middle shifts every later id. These places pin the start
    // of several groups, so a shift shows between two neighbours: one more sprite builtin would
    // move background_name from 45 to 46.
    const Place places[] = {
        {"sprite_name", 0},   {"sprite_exists", 1},    {"background_name", 45}, {"sound_name", 71},
        {"audio_delete", 81}, {"font_name", 82},       {"script_name", 98},     {"script_execute", 102},
        {"path_name", 103},   {"timeline_name", 137},  {"object_name", 148},
    };
    for (const Place& place : places) EXPECT_EQ(IdOf(place.name), place.id) << place.name;
    EXPECT_EQ(IdOf("asset_get_type"), IdOf("asset_get_index") + 1);
    EXPECT_GT(IdOf("asset_get_index"), IdOf("object_event_add"));
    // This image is of the older format: the object depth pair is there.
    EXPECT_GE(IdOf("object_get_depth"), 0);
    EXPECT_EQ(IdOf("room_get_camera"), FUNCTION_ID_NONE);
    // Name builtins share their routine with their get_name twins.
    for (const char* kind : {"sprite", "background", "sound", "font", "script", "path", "timeline", "object"}) {
        const std::string name = std::string(kind) + "_name";
        const std::string getName = std::string(kind) + "_get_name";
        EXPECT_EQ(RoutineOf(name.c_str()), RoutineOf(getName.c_str())) << kind;
    }
}

TEST_F(Resources, IndicesWithoutAResourceAnswerAsMissing) {
    EXPECT_EQ(Call("sprite_exists", ScriptValue::FromReal(0)).real, 0);
    EXPECT_EQ(CallText("sprite_get_name", 0), "<undefined>");
    EXPECT_EQ(CallText("path_name", 2), "<undefined>");
    EXPECT_EQ(Call("sprite_get_width", ScriptValue::FromReal(0)).real, -1);
    // The first sprite added takes index 0, so the same index that answered as missing above now
    // exists.
    Sprite_Add(std::make_unique<CSprite>(), "spr_a");
    EXPECT_EQ(Call("sprite_exists", ScriptValue::FromReal(0)).real, 1);
    EXPECT_EQ(CallText("sprite_name", 0), "spr_a");
}

TEST_F(Resources, AssetLookupsFindEveryKindInTheirOwnOrders) {
    Sprite_Add(std::make_unique<CSprite>(), "thing");  // sprite 0
    Sprite_Add(std::make_unique<CSprite>(), "spr_b");  // sprite 1
    Object_StandInAdd("obj_a", -1);
    Object_StandInAdd("thing", -1);  // object 1
    const ScriptRecord scripts[] = {{true, "scr_a", -1, nullptr}, {true, "c_red", -1, nullptr}};
    Script_LoadRecords(scripts);
    std::vector<std::unique_ptr<CRoom>> rooms;
    rooms.push_back(std::make_unique<CRoom>());
    rooms.push_back(std::make_unique<CRoom>());
    // The names go by position with the rooms, making spr_b room 1, the same index as the sprite
    // of that name.
    Room_SetTable(std::move(rooms), {"rm_main", "spr_b"});

    struct Case {
        const char* name;
        double type;
        double index;
    };
    // The two answers for one name can come from different assets: thing gives type 0 from object
    // 1 but index 0 from the sprite, the same pair as obj_a. For spr_b the index 1 fits sprite and
    // room alike, so the type, 1 and not the room's 3, is what tells them apart. For vk_space the
    // index is the constant's value.
    const Case cases[] = {
        {"thing", 0, 0},  // an object for the type, but the sprite comes first for the index
        {"spr_b", 1, 1},  // a sprite and a room: the sprite
        {"obj_a", 0, 0},
        {"scr_a", 6, 0},
        {"c_red", 6, 1},  // a script before a constant
        {"rm_main", 3, 0},
        {"vk_space", -1, 32},  // only the index finds constants
        {"nothing", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallReal("asset_get_type", c.name), c.type) << c.name;
        EXPECT_EQ(CallReal("asset_get_index", c.name), c.index) << c.name;
    }
    EXPECT_EQ(Resource_AssetType(nullptr), -1);
}

}  // namespace
