// Calling the instance builtins directly, as the call gate would, and reading what the compiled
// test game's room holds.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "common/Test_LoopGame.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/Value_Script.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "room/Room_Run.h"
#include "runner/Runner_Loop.h"

namespace commandtest {

// An argument: a number, or a string when text is given.
struct Arg {
    template <typename Number>
        requires std::is_arithmetic_v<Number>
    Arg(Number number) : number(double(number)) {}  // NOLINT: arguments read as written
    Arg(const char* text) : text(text) {}           // NOLINT
    double number = 0;
    const char* text = nullptr;
};

// Calls the routine with the arguments; the real it answers (0 for any other kind).
inline double Call(BuiltinRoutine routine, CInstance* self, CInstance* other, const std::vector<Arg>& args = {}) {
    std::vector<ScriptValue> values;
    for (const Arg& arg : args) {
        ScriptValue value = ScriptValue::FromReal(arg.number);
        if (arg.text) value.InitString(arg.text);
        values.push_back(value);
    }
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    routine(result, self, other, int32_t(values.size()), values.data());
    const double real = result.Kind() == VALUE_REAL ? result.real : 0;
    result.FreePayload();
    for (ScriptValue& value : values) value.FreePayload();
    return real;
}

// The ids of a list of the current room, head to tail.
inline std::vector<int32_t> Ids(const InstanceList& list) {
    std::vector<int32_t> ids;
    for (const CInstance* i = list.head; i; i = i->m_pNext) ids.push_back(i->id);
    return ids;
}

inline int32_t CountOf(const std::string& text, const std::string& line) {
    int32_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size())) ++count;
    return count;
}

// The room both fixtures play in: obj_a at (10, 10) and (20, 20), obj_child at (30, 30) and
// obj_b at (40, 40), ids 100001 to 100004.
inline looptest::RoomSpecNamed RoomOfFour() {
    looptest::RoomSpecNamed room;
    room.name = "room0";
    room.instances = {{10, 10, "obj_a", 100001}, {20, 20, "obj_a", 100002}, {30, 30, "obj_child", 100003},
                      {40, 40, "obj_b", 100004}};
    return room;
}

// The game started, its start-up log taken, runtime errors captured.
class GameTest : public ::testing::Test {
protected:
    explicit GameTest(looptest::GameSpec spec) : game_(std::move(spec)) {}

    void SetUp() override {
        ASSERT_TRUE(game_.Start());
        game_.TakeLog();
        Runtime_Error_SetCapture(true);
    }

    static CInstance* Find(int32_t id) { return Instance_FindById(id); }

    looptest::LoopGame game_;
};

}  // namespace commandtest
