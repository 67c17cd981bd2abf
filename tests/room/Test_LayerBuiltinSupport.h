// Shared by the layer builtin tests: the layer builtins registered, the fixture's room current,
// and calls that keep what the builtin said besides what it answered.
#pragma once
#include <string>
#include <vector>

#include "common/Test_BuiltinCall.h"
#include "room/Test_LayerSupport.h"

namespace roomtest {

// What a call answered, the error it reported (empty: none) and its console lines.
struct Said {
    Answer answer;
    std::string error;
    std::string console;
};

inline Said Say(const char* name, std::vector<ScriptValue> args = {}) {
    calltest::ConsoleText console;
    Runtime_Error_ClearFlag();
    Said said;
    said.answer = Call(name, std::move(args));
    if (Runtime_Error_Flag()) said.error = Runtime_Error_Text();
    said.console = console.Text();
    return said;
}

// A table row: a call and everything it should give.
struct MessageCase {
    const char* name;
    std::vector<double> args;
    double result;
    const char* error;    // "" for none
    const char* console;  // "" for none
};

inline void ExpectMessages(const std::vector<MessageCase>& cases) {
    for (const MessageCase& c : cases) {
        std::vector<ScriptValue> args;
        for (double a : c.args) args.push_back(ScriptValue::FromReal(a));
        const Said said = Say(c.name, std::move(args));
        EXPECT_EQ(said.answer.kind, uint32_t(VALUE_REAL)) << c.name;
        EXPECT_EQ(said.answer.real, c.result) << c.name << " with " << c.args.size() << " arguments";
        EXPECT_EQ(said.error, c.error) << c.name << " with " << c.args.size() << " arguments";
        EXPECT_EQ(said.console, c.console) << c.name << " with " << c.args.size() << " arguments";
    }
}

// A setter given the value, answering -1, after which the getter reads `read`.
struct Edit {
    const char* setter;
    double value;
    const char* getter;
    double read;
};

inline void ExpectEdits(double id, const std::vector<Edit>& edits) {
    for (const Edit& e : edits) {
        EXPECT_EQ(Call(e.setter, Reals({id, e.value})).real, -1) << e.setter;
        EXPECT_EQ(Call(e.getter, Reals({id})).real, e.read) << e.setter << " " << e.value;
    }
}

class LayerBuiltinTest : public LayerTest {
protected:
    LayerBuiltinTest() {
        Layer_InitFunctions();
        Room_SetCurrent(&room_);
    }
    ~LayerBuiltinTest() override { Room_SetCurrent(nullptr); }

    // Loads room 0 of the layer format holding one layer of that name, id and kind.
    std::string LoadRoomWithLayer(const char* layerName, int32_t id, int32_t kind) {
        qxwriter::RoomInfo info;
        info.name = "room_target";
        info.layerFormat = true;
        qxwriter::RoomLayerInfo layer;
        layer.name = layerName;
        layer.id = id;
        layer.kind = kind;
        info.layers = {layer};
        return Load({info});
    }

    // Calls a builtin whose answer is a real.
    static double Real(const char* name, std::vector<ScriptValue> args) { return Call(name, std::move(args)).real; }
};

}  // namespace roomtest
