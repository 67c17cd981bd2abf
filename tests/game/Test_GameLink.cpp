// The link record as the runner takes it: its tables, the ids start-up gives their names, a name
// that does not resolve, the routines' frames, and obj_constant's events as the game starts.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/Function_Draw.h"
#include "audio/Function_Audio.h"
#include "core/Code_Builtins.h"
#include "core/Function_Math.h"
#include "core/Code_Support.h"
#include "core/Variable_BuiltIn.h"
#include "data/DS_List.h"
#include "data/DS_Pool.h"
#include "data/Function_Data_Structures.h"
#include "game/Game_Code.h"
#include "game/Game_Link.h"
#include "game/Game_Lists.h"
#include "game/Game_Services.h"
#include "game/Test_GameSession.h"
#include "input/Function_Interaction.h"
#include "instance/Event_Perform.h"
#include "instance/Object_Resource.h"
#include "platform/Function_Platform.h"
#include "room/Command_Instance.h"
#include "runner/Function_Misc.h"
#include "runner/Runner_Startup.h"

using namespace game;
using gametest::GameSession;

namespace {

// Checks the link record that the compiled game hands the runner, first as it is filled in and
// then as start-up leaves it. The record's name tables are lists of SymbolRef pointers ended by a
// null, and start-up writes the id it finds for a name into the entry. Most tests start a
// GameSession and look at those ids, at the code behind object events, at the stack trace chain,
// or at the instances and lists after a frame. ChangedLink supplies a record with one wrong name,
// for the starts that must fail.
std::vector<const SymbolRef*> Table(SymbolRef* const* refs) {
    std::vector<const SymbolRef*> table;
    for (SymbolRef* const* ref = refs; *ref; ++ref) table.push_back(*ref);
    return table;
}

// Gives null for a name that is not in the table. The tests dereference the result at once, so
// they may ask only for names the record lists.
const SymbolRef* Named(SymbolRef* const* refs, const char* name) {
    for (const SymbolRef* ref : Table(refs))
        if (std::strcmp(ref->name, name) == 0) return ref;
    return nullptr;
}

TEST(GameLink, TheRecordHandsOverTheImageTheNameTablesAndThe35Routines) {
    GameCodeLinkInfo link{};
    GameCode_GetLinkInfo(link);
    ASSERT_NE(link.image, nullptr);
    EXPECT_EQ(std::memcmp(link.image, "FORM", 4), 0);
    uint32_t formLength = 0;
    std::memcpy(&formLength, link.image + 4, 4);
    // The length word leaves out the eight bytes of the "FORM" header itself.
    EXPECT_EQ(formLength + 8, link.imageSize);
    EXPECT_EQ(link.globalVariableCount, 0);
    // The variable table has 137 names for 130 slots because it also lists seven builtin
    // variables, such as "room" and "mouse_x", which take no slot in an instance.
    EXPECT_EQ(link.instanceVariableCount, 130);
    EXPECT_EQ(Table(link.variableRefs).size(), 137u);
    EXPECT_EQ(Table(link.builtinRefs).size(), 33u);
    EXPECT_STREQ(link.variableRefs[0]->name, "word_array");
    EXPECT_STREQ(link.variableRefs[136]->name, "show_death");
    EXPECT_STREQ(link.builtinRefs[0]->name, "string_length");
    EXPECT_STREQ(link.builtinRefs[32]->name, "draw_circle");
    ASSERT_EQ(link.functionCount, 35);
    EXPECT_STREQ(link.functions[0].name, "vsl_Script_scr_roulettestring");
    EXPECT_STREQ(link.functions[5].name, "vsl_Script_scr_dialogue");
    EXPECT_STREQ(link.functions[28].name, "vsl_Object_obj_end_Create_0");
    EXPECT_STREQ(link.functions[34].name, "vsl_Object_obj_end_KeyPress_27");
    // Functions 0 to 5 are the scripts, and they alone carry a script record; the other 29 are
    // object events.
    for (int32_t i = 0; i < link.functionCount; ++i)
        EXPECT_EQ(link.functions[i].script != nullptr, i < 6) << link.functions[i].name;
    // The record passes the address of the game's own chain head, not its value, so the runner
    // sees frames linked later.
    EXPECT_EQ(link.chainHead, &g_chainHead);
}

TEST(GameLink, StartUpResolvesEveryNameAgainstTheRunnersRegistries) {
    GameSession game;
    ASSERT_TRUE(game.Started()) << game.Console();
    const GameCodeLinkInfo& link = game.Link();
    // The game's own variables are numbered from 100000 in table order, with the builtin ones left
    // out of the count. "show_death" is entry 136 with seven builtins before it, so its id is
    // 100000 + 136 - 7 = 100129.
    EXPECT_EQ(Named(link.variableRefs, "word_array")->id, 100000);
    EXPECT_EQ(Named(link.variableRefs, "volume")->id, 100006);
    EXPECT_EQ(Named(link.variableRefs, "difficulty")->id, 100056);
    EXPECT_EQ(Named(link.variableRefs, "show_death")->id, 100129);
    for (const char* name : {"keyboard_lastchar", "alarm", "room_width", "room_height", "mouse_y", "mouse_x", "room"})
        EXPECT_EQ(Named(link.variableRefs, name)->id, Variable_BuiltIn_Find(name)) << name;
    // The expected id is looked up afresh by name, so the test does not depend on the order in
    // which builtins are registered.
    for (const SymbolRef* ref : Table(link.builtinRefs)) {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find(ref->name, id)) << ref->name;
        EXPECT_EQ(ref->id, id) << ref->name;
    }
    EXPECT_EQ(game.Console().find("Error on load"), std::string::npos) << game.Console();
}

// Only the routine's address is wanted, as the mark that tells whether two registrations mean the
// same function; the other results are dropped.
BuiltinRoutine RoutineOf(int32_t id) {
    const char* name = nullptr;
    BuiltinRoutine routine = nullptr;
    int32_t argCount = 0;
    uint8_t flag = 0;
    Code_Function_GetInfo(id, name, routine, argCount, flag);
    return routine;
}

// Each builtin the game calls is registered by the family it belongs to, and the start-up
// registration of every family finds it as that family's routine: nothing else answers for it.
TEST(GameLink, EachBuiltinTheGameCallsComesFromItsFamily) {
    struct Family {
        void (*registrar)();
        std::vector<std::string> names;
    };
    const Family families[] = {
        {Math_RegisterBuiltins, {"string_length", "string_char_at", "round", "string", "real", "randomize", "floor"}},
        {Graphics_RegisterBuiltins,
         {"draw_set_colour", "draw_text", "draw_text_ext", "draw_line", "make_colour_rgb", "draw_circle"}},
        {Interaction_RegisterBuiltins, {"keyboard_check_pressed", "mouse_check_button", "mouse_check_button_pressed"}},
        {Audio_RegisterFunctions,
         {"audio_play_sound", "audio_sound_gain", "audio_stop_all", "audio_stop_sound", "audio_is_playing"}},
        {DS_RegisterFunctions,
         {"ds_list_create", "ds_list_find_value", "ds_list_delete", "ds_list_set", "ds_list_add", "ds_list_clear",
          "ds_list_size", "ds_list_replace", "ds_list_shuffle", "ds_list_empty"}},
        {Misc_RegisterBuiltins, {"event_perform"}},
        {InitTarrowFunctions, {"url_open"}},
    };
    std::map<std::string, BuiltinRoutine> own;  // each name's routine as its family alone registers it
    for (const Family& family : families) {
        // The registry is emptied before each family, so a name found afterwards can only come
        // from that family's registrar.
        Code_Function_Free();
        family.registrar();
        for (const std::string& name : family.names) {
            int32_t id = FUNCTION_ID_NONE;
            ASSERT_TRUE(Code_Function_Find(name.c_str(), id)) << name;
            own[name] = RoutineOf(id);
        }
    }
    Code_Function_Free();
    // Now everything is registered together, as at start-up. If another family registered the same
    // name and its routine answered instead, the address would differ from the one noted above.
    InitVslFunctions();
    GameCodeLinkInfo link{};
    GameCode_GetLinkInfo(link);
    std::set<std::string> called;
    for (const SymbolRef* ref : Table(link.builtinRefs)) {
        called.insert(ref->name);
        const auto family = own.find(ref->name);
        ASSERT_NE(family, own.end()) << ref->name << " is listed with no family";
        int32_t id = FUNCTION_ID_NONE;
        ASSERT_TRUE(Code_Function_Find(ref->name, id)) << ref->name;
        EXPECT_EQ(RoutineOf(id), family->second) << ref->name;
    }
    // Each called name was found among the families' names, so two sets of 33 are the same set: no
    // listed name goes uncalled, and none stands under two families.
    EXPECT_EQ(called.size(), 33u);
    EXPECT_EQ(own.size(), 33u);
    // Leaves none of these registrations behind for the next test.
    Code_Function_Free();
}

// Every event of the four objects runs the routine its name says: "vsl_Object_obj_end_Create_0" is
// obj_end's create event (code index 28), and so on for all 29.
TEST(GameLink, EachObjectEventRunsTheRoutineOfItsName) {
    GameSession game;
    ASSERT_TRUE(game.Started()) << game.Console();
    // Translates the event word inside a routine's name to the runner's event number; a word
    // missing here makes at() throw.
    const std::map<std::string, int32_t> kinds = {{"Create", ev_create}, {"Alarm", ev_alarm}, {"Step", ev_step},
                                                  {"Other", ev_other},   {"Draw", ev_draw},   {"KeyPress", ev_keypress}};
    const GameCodeLinkInfo& link = game.Link();
    // Starts behind the six scripts, whose names do not follow the object pattern.
    for (int32_t code = 6; code < link.functionCount; ++code) {
        const std::string name = link.functions[code].name;
        // The name is split from the right because object names contain underscores too. In
        // "vsl_Object_obj_end_Create_0" the last underscore is at 25 and the one before it at 18,
        // which leaves "obj_end", "Create" and "0". The number has to be found first, as the
        // second search starts from it.
        const size_t number = name.rfind('_'), kind = name.rfind('_', number - 1);
        const std::string object = name.substr(std::strlen("vsl_Object_"), kind - std::strlen("vsl_Object_"));
        CObject* resource = Object_FindByIndex(Object_Find(object.c_str()));
        ASSERT_NE(resource, nullptr) << name;
        // The trailing number is the event's subtype, so "KeyPress_27" asks for key 27.
        CEvent* event = resource->GetEvent(kinds.at(name.substr(kind + 1, number - kind - 1)), std::stoi(name.substr(number + 1)));
        ASSERT_TRUE(event && event->m_pCode) << name;
        // The object's event must lead back to the very index whose name was taken apart.
        EXPECT_EQ(event->m_pCode->m_index, code) << name;
        EXPECT_STREQ(event->m_pCode->m_pName, name.c_str());
    }
}

// A copy of the game's record with one name changed.
struct ChangedLink {
    // Swaps in a private copy of one table, the builtins or the variables; the other table and the
    // rest of the record remain the game's.
    ChangedLink(bool builtin, size_t at, const char* name) {
        GameCode_GetLinkInfo(link);
        SymbolRef* const* source = builtin ? link.builtinRefs : link.variableRefs;
        // The entries are copied by value, so the changed name and the ids start-up writes do not
        // reach the game's own table.
        for (SymbolRef* const* ref = source; *ref; ++ref) names.push_back(**ref);
        names[at].name = name;
        // Pointers are taken only once all the names are in, because a growing vector moves its
        // elements and would leave earlier pointers dangling.
        for (SymbolRef& ref : names) pointers.push_back(&ref);
        // Readers of the table stop at this null.
        pointers.push_back(nullptr);
        (builtin ? link.builtinRefs : link.variableRefs) = pointers.data();
    }
    // The record points into the vectors below, so this object has to live as long as the session
    // using it, and a copy of it would still point into the original.
    GameCodeLinkInfo link{};
    std::vector<SymbolRef> names;
    std::vector<SymbolRef*> pointers;
};

TEST(GameLink, ANameThatDoesNotResolveStopsStartUpWithAClearMessage) {
    struct Case {
        bool builtin;
        size_t at;
        const char* name;
        const char* message;
    };
    // In the second case only six of the 137 variable names still match a builtin, which leaves
    // 131 for the 130 slots.
    const Case cases[] = {
        {true, 12, "draw_textt", "Error on load\nUnable to find function draw_textt\n"},
        // A builtin variable the runtime lacks would become one of the game's own.
        {false, 4, "keyboard_lastcharr",
         "Error on load\nThe compiled code names 131 variables of its own, but its instances have 130 slots"},
    };
    for (const Case& c : cases) {
        // Declared ahead of the session so that it is destroyed after it.
        ChangedLink changed(c.builtin, c.at, c.name);
        GameSession game(&changed.link);
        EXPECT_FALSE(game.Started()) << c.name;
        EXPECT_NE(game.Console().find(c.message), std::string::npos) << game.Console();
        EXPECT_NE(game.Console().find("Failed to load the game"), std::string::npos) << c.name;
    }
}

// The chain names the running routine; it is empty again once the routine is done.
TEST(GameLink, ARoutineLinksItsFrameWhileItRuns) {
    GameSession game;
    ASSERT_TRUE(game.Started()) << game.Console();
    // The replacement below is a plain function without captures, so the list it fills must be
    // static; it is cleared in case the test runs more than once in a process.
    static std::vector<std::string> seen;
    seen.clear();
    Code_Function_Replace("string_length", [](ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
        for (const StackTraceFrame* frame = Code_StackTraceHead(); frame; frame = frame->previous)
            seen.push_back(std::string(frame->name) + ":" + std::to_string(frame->line));
        result = ScriptValue::FromReal(0);
    });
    CInstance* self = game.AddInstance(obj_main);
    SetOwnElement(self, v_word_array, 0, *Value::Text("x"));
    game.RunScript(0, self, {gametest::Real(0), gametest::Real(0), gametest::Text("x"), gametest::Real(0)});
    EXPECT_EQ(seen, (std::vector<std::string>{"vsl_Script_scr_roulettestring:1"}));
    EXPECT_EQ(Code_StackTraceHead(), nullptr);
}

TEST(GameConstant, StartsWithItsDefaultsAndOpensTheTitleScreen) {
    GameSession game;
    ASSERT_TRUE(game.Started()) << game.Console();
    EXPECT_EQ(ObjectReal(obj_constant, v_volume), 1);
    EXPECT_EQ(ObjectReal(obj_constant, v_difficulty), 2);
    EXPECT_EQ(ObjectReal(obj_constant, v_cheat), 0);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(ObjectElement(obj_constant, v_music, i).Real(), 0);
        // 0.66 has no exact binary form, so this comparison allows a few units in the last place.
        EXPECT_DOUBLE_EQ(ObjectElement(obj_constant, v_music_fade, i).Real(), 0.66);
    }
    for (OwnSlot slot : {v_correct, v_incorrect, v_won, v_myscore}) EXPECT_EQ(ObjectReal(obj_constant, slot), 0);
    Value grade = ObjectVar(obj_constant, v_mygrade);
    EXPECT_STREQ(grade->GetText(), "");
    // The title screen is recognised by its object: an instance of obj_intro exists.
    EXPECT_TRUE(GameServices_Get().instanceExists(nullptr, nullptr, obj_intro));
}

TEST(GameConstant, TakesTheTitleScreensSettingsEachStep) {
    GameSession game;
    ASSERT_TRUE(game.Started()) << game.Console();
    // All three values differ from the defaults 1, 2 and 0, so finding them in obj_constant after
    // one frame shows that they were copied over.
    SetObjectVar(obj_intro, v_volume, 0);
    SetObjectVar(obj_intro, v_difficulty, 3);
    SetObjectVar(obj_intro, v_cheat, 1);
    ASSERT_EQ(game.Frames(1), 1);
    EXPECT_EQ(ObjectReal(obj_constant, v_volume), 0);
    EXPECT_EQ(ObjectReal(obj_constant, v_difficulty), 3);
    EXPECT_EQ(ObjectReal(obj_constant, v_cheat), 1);
}

// An instance's lists go with it, at the next step of obj_constant; a living one keeps its own.
TEST(GameLists, AnInstancesListsAreFreedOnceItIsGone) {
    GameSession game;
    ASSERT_TRUE(game.Started()) << game.Console();
    // Instances of the settings object: their step runs on unset variables as well as set ones.
    CInstance* leaving = game.AddInstance(obj_constant);
    // It shares its object with the leaving instance, so what decides about the lists is the
    // instance that owns them, not its object.
    CInstance* staying = game.AddInstance(obj_constant);
    // Two lists for the same owner show that the clean-up does not stop at the first.
    const int32_t first = List_Create(leaving, nullptr).Real();
    const int32_t second = List_Create(leaving, nullptr).Real();
    const int32_t kept = List_Create(staying, nullptr).Real();
    Command_InstanceDestroy(leaving);
    // Destroying the instance is not enough by itself: the lists are freed in a step of
    // obj_constant, so a frame has to run before the checks.
    ASSERT_EQ(game.Frames(1), 1);
    EXPECT_FALSE(DS_Exists(first, DS_TYPE_LIST));
    EXPECT_FALSE(DS_Exists(second, DS_TYPE_LIST));
    EXPECT_TRUE(DS_Exists(kept, DS_TYPE_LIST));
}

}  // namespace
