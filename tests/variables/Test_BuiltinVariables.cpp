// The builtin variables on one instance in one room: registration order and settable flags, a
// table of writes and what reads back, and the variables with rules of their own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>
#include <set>
#include <string>

#include "assets/Asset_Services.h"
#include "common/Test_DataImageSupport.h"
#include "common/Test_InstanceWorld.h"
#include "core/Code_Support.h"
#include "core/Error_Runtime.h"
#include "core/Game_Globals.h"
#include "core/Script_Table.h"
#include "core/Variable_BuiltIn.h"
#include "input/IO_Services.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_List.h"
#include "instance/Instance_Physics.h"
#include "instance/Variable_Access.h"
#include "physics/Physics_Services.h"
#include "room/Command_Room.h"
#include "room/Room_Run.h"
#include "room/Room_Table.h"
#include "runner/Runner_Loop.h"
#include "runner/Runner_Startup.h"
#include "runner/Variable_Lists.h"

namespace {

// Writes builtin variables by name on a single instance and checks what reads back, what is
// refused and what changes in the room, input, script and physics state behind them. The fixture
// rebuilds that state for each test, and its Get and Set turn a name into an id before calling
// Variable_Get and Variable_Set, with NONE standing for an access without an index. Values read
// are kept until TearDown, while values written are released as soon as the call returns. The
// argument variables need a running script, so RunScript performs one whose body is a lambda from
// the test.
constexpr int32_t NONE = ARRAY_INDEX_NONE;

class BuiltinVariables : public ::testing::Test {
protected:
    // The object is added before the instance, which is made for object index 0. Tests count on
    // self_ being the first instance in the room.
    BuiltinVariables() {
        Runner_ResetModules();
        Variable_BuiltIn_Init();
        Game_ResetGlobals();
        Object_StandInAdd("obj_a", -1);
        self_ = Room_StandInAddInstance(0);
    }
    // Capture is switched off here because some tests turn it on and would otherwise leave it on
    // for the next one.
    ~BuiltinVariables() override {
        Runtime_Error_SetCapture(false);
        Runner_ResetModules();
    }

    static int32_t Id(const char* name) {
        // An unknown name fails the test but does not stop it, and the negative id still goes back
        // to the caller.
        const int32_t id = Variable_BuiltIn_Find(name);
        EXPECT_GE(id, 0) << name;
        return id;
    }
    // The read's result; `read` says whether the getter wrote one.
    ScriptValue Get(const char* name, int32_t index = NONE, bool* read = nullptr) {
        // Starts as undefined so that a getter which writes nothing leaves a value with no payload
        // to free.
        ScriptValue out = ScriptValue::OfKind(VALUE_UNDEFINED);
        const bool wrote = Variable_Get(self_, Id(name), index, out);
        if (read) *read = wrote;
        // The stored copy and the returned one share a payload. TearDown frees it once, so callers
        // must not free what Get returns.
        values_.push_back(out);
        return out;
    }
    // Takes the real field without looking at the kind, so it is meant for variables that hold a
    // real number.
    double Real(const char* name, int32_t index = NONE) { return Get(name, index).real; }
    std::string Text(const char* name) {
        const ScriptValue v = Get(name);
        // A value that is no string, or has no text, also comes back as "", so an empty result
        // does not prove that the variable holds a string.
        return v.Kind() == VALUE_STRING && v.GetText() ? v.GetText() : "";
    }
    // Uses up the value: its payload is freed whether or not the write was taken. A test that
    // needs the string afterwards has to call Variable_Set directly.
    bool Set(const char* name, ScriptValue value, int32_t index = NONE) {
        const bool taken = Variable_Set(self_, Id(name), index, value);
        value.FreePayload();
        return taken;
    }
    bool Set(const char* name, double value, int32_t index = NONE) {
        return Set(name, ScriptValue::FromReal(value), index);
    }
    // The caller owns the new string and must free it or hand it to Set, which does so.
    static ScriptValue String(const char* text) {
        ScriptValue v = ScriptValue::OfKind(VALUE_UNDEFINED);
        v.InitString(text);
        return v;
    }

    // Runs before the destructor, so the kept values are released before the modules are reset.
    void TearDown() override {
        for (ScriptValue& v : values_) v.FreePayload();
    }

    CInstance* self_ = nullptr;
    std::vector<ScriptValue> values_;
};

TEST_F(BuiltinVariables, IdsFollowTheRegistrationOrderAndNamesAreUnique) {
    struct Place {
        const char* name;
        int32_t id;
    };
    // The instance list first, its physics names in the middle, layer last; then the global list
    // with the arguments at its head.
    const Place places[] = {
        {"x", 0},          {"y", 1},           {"gravity_direction", 12}, {"object_index", 13},
        {"alarm", 15},     {"sprite_index", 24}, {"path_index", 39},      {"async_load", 51},
        {"webgl_enabled", 54}, {"phy_rotation", 55}, {"phy_col_normal_y", 82}, {"layer", 83},
        {"argument_relative", 84}, {"argument", 85}, {"argument0", 86}, {"argument15", 101},
        {"argument_count", 102}, {"debug_mode", 103}, {"room", 108},
    };
    for (const Place& place : places) EXPECT_EQ(Variable_BuiltIn_Find(place.name), place.id) << place.name;

    std::set<std::string> names;
    for (int32_t id = 0; id < Variable_BuiltIn_Count(); ++id)
        EXPECT_TRUE(names.insert(Variable_BuiltIn_GetName(id)).second) << Variable_BuiltIn_GetName(id);
    // The platform's names close the global list.
    EXPECT_EQ(Variable_BuiltIn_Find("browser_height"), Variable_BuiltIn_Count() - 1);
    EXPECT_EQ(Variable_BuiltIn_Find("os_type"), Variable_BuiltIn_Find("application_surface") + 1);

    // A second start-up pass registers the same table again, not after the first.
    Variable_BuiltIn_Init();
    EXPECT_EQ(Variable_BuiltIn_Find("argument"), 85);
    // The count is one past the last id, so this checks that an id out of range gets a placeholder
    // name.
    EXPECT_EQ(Variable_BuiltIn_GetName(Variable_BuiltIn_Count()), std::string("<unknown built-in variable>"));
}

TEST_F(BuiltinVariables, SettableExactlyWhenASetterExists) {
    for (const char* name : {"argument_count", "debug_mode", "async_load", "room_first", "instance_id", "bbox_left",
                             "image_number", "path_index", "phy_mass", "os_version", "fps", "view_current"}) {
        EXPECT_EQ(Variable_BuiltIn_Entry(Id(name))->settable, 0) << name;
        EXPECT_FALSE(Set(name, 5)) << name;
    }
    // Only the flag is checked for these. A variable with a setter can still turn down a
    // particular value, as room_speed and caption_lives do further down.
    for (const char* name : {"room_width", "room_height", "x", "argument", "argument7", "error_last", "layer"})
        EXPECT_EQ(Variable_BuiltIn_Entry(Id(name))->settable, 1) << name;
}

TEST_F(BuiltinVariables, WritesReadBackByTheirRules) {
    struct Case {
        const char* name;
        double written;
        double read;
        int32_t writeIndex = NONE;
        int32_t readIndex = NONE;
    };
    // The cases run in order on the same instance and room, so later ones see what earlier ones
    // wrote. Neighbouring rows set the conversion rules apart: -1 reads back as 1 from visible but
    // as 0 from show_lives and timeline_running, and 3.9 becomes 3 in sprite_index while 3.5
    // becomes 4 in mask_index. A write can also be taken without effect, as with transition_kind.
    const Case cases[] = {
        {"room_width", 100.5, 100},  // rounded, halves to even
        {"score", 2.5, 2},
        {"score", 3.5, 4},
        {"lives", -1.5, -2},
        {"health", 0.5, 0.5},  // not rounded
        {"show_lives", 0.6, 1},
        {"show_lives", 0.4, 0},
        {"show_lives", -1, 0},
        {"room_persistent", 1.5, 1},
        {"background_color", 16777215.4, 16777215},
        {"error_occurred", 0.5, 1},  // not rounded: at least one half
        {"error_occurred", 0.49, 0},
        {"transition_kind", 5, 0},
        {"transition_steps", 7, 0},
        {"cursor_sprite", 2.5, 2},
        {"visible", -1, 1},  // any value that rounds to non-zero
        {"solid", 0.4, 0},
        {"timeline_running", -1, 0},  // the flag rule: at least 1
        {"timeline_loop", 1.2, 1},
        {"direction", 370, 10},
        {"direction", -90, 270},
        {"path_position", 1.5, 1},
        {"path_positionprevious", -0.5, 0},
        {"sprite_index", 3.9, 3},  // truncated
        {"mask_index", 3.5, 4},    // rounded
        {"mask_index", 2.5, 2},
        {"path_endaction", 1.5, 2},
        {"timeline_index", 4.5, 4},
        {"image_blend", 255.5, 256},
        {"image_alpha", 0.1, double(0.1f)},  // single precision
        {"xprevious", 1e300, double(HUGE_VALF)},
        {"alarm", 7, 7, 12, 0},  // alarm 12 is alarm 0
        {"alarm", 9, 9, 11, 11},
        {"alarm", 3, 3, NONE, 0},
        {"view_xview", 33, 33, NONE, 9},  // no index and index 9 both address slot 0
        {"view_xview", 44, 44, 3, 3},
        {"view_xport", 2.5, 2, 7, 7},
        {"view_visible", 0.6, 1, 1, 1},
        {"background_alpha", 0.3, double(0.3f), 2, 2},
        {"background_index", -1.5, -2, 8, 0},
        {"background_htiled", 0, 0, 5, 5},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Set(c.name, c.written, c.writeIndex)) << c.name << " := " << c.written;
        EXPECT_EQ(Real(c.name, c.readIndex), c.read) << c.name << " := " << c.written;
    }
    // Looks past the getters at the room itself: 33 was written with no index and must be in slot
    // 0, 44 in slot 3.
    EXPECT_EQ(Room_Current()->views[0].xview, 33);
    EXPECT_EQ(Room_Current()->views[3].xview, 44);
}

TEST_F(BuiltinVariables, SpeedAndDirectionFollowEachOther) {
    // Stored as 10 degrees. The speed set next has to be split along this direction, which gives
    // an hspeed of 2 * cos(10°), about 1.97.
    Set("direction", 370);
    Set("speed", 2);
    EXPECT_NEAR(Real("hspeed"), 2 * std::cos(10 * M_PI / 180), 1e-5);
    Set("hspeed", 0);
    Set("vspeed", 3);
    EXPECT_EQ(Real("speed"), 3);
    // The y axis points down, so a motion of (0, 3) is 270 degrees, not 90.
    EXPECT_EQ(Real("direction"), 270);
}

TEST_F(BuiltinVariables, BoundingBoxIsRecomputedOnRead) {
    auto sprite = std::make_unique<CSprite>();
    sprite->m_numb = 1;
    sprite->m_width = sprite->m_height = 10;
    sprite->m_bboxRight = sprite->m_bboxBottom = 9;
    // The sprite table takes ownership of the sprite, and the index it returns is what the
    // variable stores.
    Set("sprite_index", Sprite_Add(std::move(sprite), "spr_box"));
    Set("x", 100);
    // No step runs between the move and the read, so the box has to be worked out by the getter:
    // bounds 0 to 9 at x 100 give 100 to 109.
    EXPECT_EQ(Real("bbox_left"), 100);
    EXPECT_EQ(Real("bbox_right"), 109);
    Set("image_xscale", 2);
    EXPECT_EQ(Real("sprite_width"), 20);
}

TEST_F(BuiltinVariables, ImageSingleViewsIndexAndSpeed) {
    // One write sets two variables: the index becomes 2 and the speed 0. Reading gives the index
    // back while the animation stands still.
    Set("image_single", 2);
    EXPECT_EQ(Real("image_index"), 2);
    EXPECT_EQ(Real("image_speed"), 0);
    EXPECT_EQ(Real("image_single"), 2);
    // A negative value starts the animation again at speed 1 and leaves the index alone, after
    // which the variable reads as -1.
    Set("image_single", -1);
    EXPECT_EQ(Real("image_speed"), 1);
    EXPECT_EQ(Real("image_index"), 2);
    EXPECT_EQ(Real("image_single"), -1);
}

TEST_F(BuiltinVariables, DepthChangesAloneListTheInstance) {
    Set("depth", 0);  // the depth it has
    EXPECT_TRUE(DepthChangeList().empty());
    Set("depth", -10.5);
    EXPECT_EQ(Real("depth"), -10.5);
    EXPECT_EQ(DepthChangeList().size(), 1u);
    Set("depth", 4);
    // The instance is already listed from the first change, so a second one must not add it again.
    EXPECT_EQ(DepthChangeList().size(), 1u);
}

TEST_F(BuiltinVariables, RoomAssignmentAsksForTheRoomChange) {
    std::vector<std::unique_ptr<CRoom>> rooms;
    for (int i = 0; i < 3; ++i) rooms.push_back(std::make_unique<CRoom>());
    Room_SetTable(std::move(rooms), {"a", "b", "c"});
    // Set to something other than 0 so that the reset made by the room assignment shows.
    Transition_Kind = 3;
    EXPECT_TRUE(Set("room", 1.5));
    // 1.5 rounds to the even 2, the last of the three rooms. The assignment leaves its request in
    // New_Room.
    EXPECT_EQ(New_Room, 2);
    EXPECT_EQ(Transition_Kind, 0);
}

TEST_F(BuiltinVariables, RoomSpeedRefusesZeroAndBelow) {
    Runtime_Error_SetCapture(true);
    // Written straight to the room, which gives a known speed to find unchanged after the refused
    // write.
    Room_Current()->speed = 30;
    EXPECT_FALSE(Set("room_speed", 0.4));  // rounds to 0
    EXPECT_EQ(Runtime_Error_Text(), "Trying to set the room speed to a value <= 0.");
    EXPECT_FALSE(Runtime_Error_CapturedFatal());
    EXPECT_EQ(Real("room_speed"), 30);
    EXPECT_TRUE(Set("room_speed", 30.7));  // truncated
    EXPECT_EQ(Real("room_speed"), 30);
}

// A script whose body is the test's: the argument variables read and write the running
// script's arguments, which only Script_Perform sets.
std::function<void()> g_scriptBody;
// Runs whatever RunScript has put in g_scriptBody. Calling it with none set would throw, since the
// function object is then empty.
ScriptValue& ProbeScript(CInstance*, CInstance*, ScriptValue& result, int32_t, ScriptValue**) {
    g_scriptBody();
    return result;
}
const CompiledFunctionEntry kProbeScript{"scr_probe", ProbeScript, nullptr};

// Makes script 0 the probe and performs it with the given numbers as arguments. At most 16 may be
// passed, because the copy into the slots has no check of its own.
void RunScript(CInstance* self, std::vector<double> arguments, std::function<void()> body) {
    const ScriptRecord record{true, "scr_probe", -1, nullptr};
    Script_LoadRecords({&record, 1});
    Script_Get(0)->m_pCompiled = &kProbeScript;
    ScriptValue slots[16];
    // Slots beyond the arguments given stay undefined, which is what a script sees when it reads
    // argument3 after being passed two.
    for (ScriptValue& slot : slots) slot = ScriptValue::OfKind(VALUE_UNDEFINED);
    for (size_t i = 0; i < arguments.size(); ++i) slots[i] = ScriptValue::FromReal(arguments[i]);
    ScriptArguments holder{slots, int32_t(arguments.size()), 16};
    ScopedValue result(ScriptValue::OfKind(VALUE_UNDEFINED));
    g_scriptBody = std::move(body);
    Script_Perform(0, self, self, int32_t(arguments.size()), *result, &holder);
    // The body has finished by now. Dropping it keeps its captures from outliving the test that
    // owns them.
    g_scriptBody = nullptr;
}

TEST_F(BuiltinVariables, ArgumentsReadAndWriteTheRunningScriptsSlots) {
    Runtime_Error_SetCapture(true);
    RunScript(self_, {10, 20}, [this] {
        EXPECT_EQ(Real("argument_count"), 2);
        EXPECT_EQ(Real("argument1"), 20);
        EXPECT_EQ(Real("argument", 1), 20);
        EXPECT_EQ(Get("argument3").Kind(), VALUE_UNDEFINED);  // past the count: undefined, no error
        EXPECT_FALSE(Runtime_Error_Flag());

        EXPECT_EQ(Get("argument", 3).Kind(), VALUE_UNDEFINED);  // the indexed form is fatal
        EXPECT_EQ(Runtime_Error_Text(), "illegal access of argument, argument is not provided to script");
        EXPECT_TRUE(Runtime_Error_CapturedFatal());
        // Without this the next flag check would pass on the error just captured.
        Runtime_Error_ClearFlag();
        Get("argument");  // no index at all
        EXPECT_TRUE(Runtime_Error_Flag());
        Runtime_Error_ClearFlag();

        EXPECT_TRUE(Set("argument", 5, 1));  // the second argument for the rest of the script
        EXPECT_EQ(Real("argument1"), 5);
        EXPECT_TRUE(Set("argument", 6, 99));  // outside 0..15: slot 0
        EXPECT_EQ(Real("argument0"), 6);
        EXPECT_TRUE(Set("argument1", 7, 4));  // one element: the argument becomes an array
        EXPECT_EQ(Get("argument1").Kind(), VALUE_ARRAY);
        EXPECT_EQ(Real("argument1", 4), 7);
        // Covers all the writes since the last clear: neither the index outside the range nor the
        // change to an array counts as an error.
        EXPECT_FALSE(Runtime_Error_Flag());
    });
    // The count falls back to 0 once Script_Perform has returned, so the arguments do not outlast
    // the call.
    EXPECT_EQ(Real("argument_count"), 0);  // outside the script
}

TEST_F(BuiltinVariables, InstanceIdWalksTheActiveList) {
    // Joins the list behind self_, which the fixture added, and so has index 1.
    CInstance* second = Room_StandInAddInstance(0);
    EXPECT_EQ(Real("instance_count"), 2);
    EXPECT_EQ(Real("instance_id", 0), self_->id);
    EXPECT_EQ(Real("instance_id", 1), second->id);
    EXPECT_EQ(Real("instance_id", 2), -4);  // index instance_count: noone
    EXPECT_EQ(Real("instance_id", -1), -4);
    EXPECT_EQ(Real("instance_id"), -4);
}

TEST_F(BuiltinVariables, CaptionsAndErrorTextShareOrCopyStrings) {
    EXPECT_EQ(Text("caption_score"), "");
    EXPECT_EQ(Text("caption_health"), "Health: ");
    ScriptValue caption = String("Points: ");
    // Calls Variable_Set directly because the fixture's Set would free the string before its count
    // could be read.
    EXPECT_TRUE(Variable_Set(self_, Id("caption_score"), NONE, caption));
    EXPECT_EQ(caption.str->refCount, 2);  // the caption holds a counted reference
    EXPECT_EQ(Text("caption_score"), "Points: ");
    // Gives up the test's own reference. The caption must still read correctly from the one it
    // holds.
    caption.FreePayload();
    EXPECT_EQ(Text("caption_score"), "Points: ");
    EXPECT_FALSE(Set("caption_lives", 3));  // not a string: refused
    EXPECT_EQ(Text("caption_lives"), "");

    EXPECT_EQ(Text("error_last"), "");
    EXPECT_TRUE(Set("error_last", String("broken")));
    EXPECT_EQ(Text("error_last"), "broken");
    EXPECT_TRUE(Set("room_caption", String("Level 1")));
    EXPECT_EQ(Text("room_caption"), "Level 1");
    // Unlike caption_lives, this variable takes a number, and the caption becomes empty.
    EXPECT_TRUE(Set("room_caption", 4));
    EXPECT_EQ(Text("room_caption"), "");
}

TEST_F(BuiltinVariables, KeyboardAndMouseGoThroughTheInputLayer) {
    // The bytes C3 A9 are U+00E9 in UTF-8, so the first character is two bytes long and is stored
    // as the code 0xE9.
    EXPECT_TRUE(Set("keyboard_lastchar", String("\xC3\xA9t\xC3\xA9")));  // the first character
    EXPECT_EQ(IO_GetLastChar(), 0xE9);
    EXPECT_EQ(Text("keyboard_lastchar"), "\xC3\xA9");
    EXPECT_FALSE(Set("keyboard_lastchar", String("")));
    EXPECT_FALSE(Set("keyboard_lastchar", 65));
    EXPECT_EQ(IO_GetLastChar(), 0xE9);

    EXPECT_TRUE(Set("keyboard_string", String("typed")));
    EXPECT_EQ(Text("keyboard_string"), "typed");
    // A number empties this string, whereas keyboard_lastchar above refuses one and keeps its
    // value.
    EXPECT_TRUE(Set("keyboard_string", 1));
    EXPECT_EQ(Text("keyboard_string"), "");
    // Longer text is taken but cut: 1024 of the 1500 bytes remain.
    EXPECT_TRUE(Set("keyboard_string", String(std::string(1500, 'k').c_str())));
    EXPECT_EQ(Text("keyboard_string").size(), 1024u);

    Set("keyboard_key", 65);
    Set("keyboard_key", 300);  // outside 0..255: ignored
    EXPECT_EQ(Real("keyboard_key"), 65);
    Set("mouse_button", 2.4);
    Set("mouse_button", 4);  // outside 1..3: ignored
    EXPECT_EQ(Real("mouse_button"), 2);
}

TEST_F(BuiltinVariables, FixedValues) {
    EXPECT_EQ(Get("undefined").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Get("null").Kind(), VALUE_NULL);
    EXPECT_EQ(Get("pointer_null").Kind(), VALUE_PTR);
    EXPECT_EQ(Get("pointer_null").ptr, nullptr);
    EXPECT_EQ(reinterpret_cast<intptr_t>(Get("pointer_invalid").ptr), -1);
    EXPECT_EQ(Real("application_surface"), -17899859);
    EXPECT_EQ(Real("webgl_enabled"), 1);
    EXPECT_EQ(Real("async_load"), -1);
    // This and the next two are the values a game starts with, as left by the reset in the
    // fixture's constructor.
    EXPECT_EQ(Real("lives"), -1);
    EXPECT_EQ(Real("health"), 100);
    EXPECT_EQ(Real("show_score"), 1);
    EXPECT_EQ(Real("os_browser"), -1);
    EXPECT_EQ(Text("temp_directory"), Text("temp_directory"));
    EXPECT_EQ(Get("game_guid").Kind(), VALUE_STRING);
}

TEST_F(BuiltinVariables, WorkingDirectoryComesFromTheFirstGameFile) {
    // The directory is kept by the process and only the first call sets it, so it is cleared
    // before each case and again at the end.
    Variable_ResetWorkingDirectory();
    qxtest::ConsoleCapture console;
    Variable_SetWorkingDirectory("/games/demo/data.win");
    Variable_SetWorkingDirectory("/elsewhere/data.win");  // only the first call counts
    EXPECT_EQ(Text("working_directory"), "/games/demo/");
    const std::string rule(73, '#');
    // The message appears once for two calls, so the ignored call prints nothing.
    EXPECT_EQ(console.Text(), rule + "\n####!!!!$$$$$$ pwd - /games/demo/\n" + rule + "\n");
    Variable_ResetWorkingDirectory();
    // A backslash also counts as a separator, and the result keeps the last one.
    Variable_SetWorkingDirectory("C:\\games\\data.win");
    EXPECT_EQ(Variable_GetWorkingDirectory(), "C:\\games\\");
    Variable_ResetWorkingDirectory();
    Variable_SetWorkingDirectory("data.win");
    EXPECT_EQ(Variable_GetWorkingDirectory(), "");
    Variable_ResetWorkingDirectory();
}

TEST_F(BuiltinVariables, PhysicsValuesNeedABodyAndAWorld) {
    // Starts as true so that a false can only have come from the getter.
    bool read = true;
    Get("phy_rotation", NONE, &read);
    EXPECT_FALSE(read);  // no body
    EXPECT_FALSE(Set("phy_rotation", 90));

    Instance_InstallPhysicsHooks(Run_PhysicsPathPass);
    auto* world = new CPhysicsWorld(0.5f, 20);
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    fixture->SetCircleShape(1);
    fixture->m_definition.density = 1;
    ASSERT_EQ(Instance_BindFixture(*world, fixture, self_, 0, 0), 0);
    // The fixture is needed only for the binding. The body made from it goes on working, as the
    // next writes show.
    PhysicsFixture_Delete(fixture->m_id);
    EXPECT_TRUE(Set("phy_rotation", 90));
    EXPECT_NEAR(Real("phy_rotation"), 90, 1e-4);
    Get("phy_position_x", NONE, &read);
    EXPECT_FALSE(read);  // no world for the scale

    // The scale of 0.5 metres per pixel now becomes available: position 40 is 20 metres.
    Room_Current()->physicsWorld = world;
    Room_Current()->speed = 20;
    // This reference is dead once the world is deleted at the end of the test.
    b2Body& body = *self_->m_pPhysicsObject->Body();
    // Put to sleep first so that the wake-up caused by the position write can be seen.
    body.SetAwake(false);
    EXPECT_TRUE(Set("phy_position_x", 40));
    EXPECT_EQ(body.GetPosition().x, 20);  // metres
    EXPECT_TRUE(body.IsAwake());
    EXPECT_EQ(Real("phy_position_x"), 40);
    EXPECT_TRUE(Set("phy_speed_y", 2));         // pixels per frame
    EXPECT_EQ(body.GetLinearVelocity().y, 20);  // 2 x 0.5 x 20 metres per second
    // Pixels per second: 20 metres divided by 0.5. At 20 frames per second that is the 2 pixels
    // per frame of phy_speed.
    EXPECT_EQ(Real("phy_linear_velocity_y"), 40);
    EXPECT_EQ(Real("phy_speed"), 2);
    Set("phy_bullet", 0.6);
    EXPECT_TRUE(body.IsBullet());
    // Exactly one half counts as false here, while error_occurred takes it as true.
    Set("phy_bullet", 0.5);
    EXPECT_FALSE(body.IsBullet());
    EXPECT_EQ(Real("phy_collision_points"), 0);
    // With no collision points even index 0 is out of range, so nothing is read.
    Get("phy_collision_x", 0, &read);
    EXPECT_FALSE(read);
    delete Room_Current()->physicsWorld;
    // Deleting leaves the room's pointer dangling, so it has to be cleared by hand before the
    // fixture resets the modules.
    Room_Current()->physicsWorld = nullptr;
    EXPECT_EQ(self_->m_pPhysicsObject, nullptr);  // the world took the body with it
}

}  // namespace
