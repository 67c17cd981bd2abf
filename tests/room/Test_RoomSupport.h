// Shared by the room tests: a clean runner per test with two objects, runtime errors captured,
// a background table the rooms can ask about, and rooms loaded from a writer-built "ROOM" chunk.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/Test_DataImageSupport.h"
#include "common/Test_InstanceWorld.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/Value_Script.h"
#include "image/Image_Reader.h"
#include "instance/Instance_Core.h"
#include "room/Room_Run.h"
#include "room/Room_Table.h"
#include "runner/Runner_Startup.h"
#include "writer/Writer_Room.h"

namespace roomtest {

// Backgrounds by index with their sizes, for the stretch and tile checks.
inline std::map<int32_t, std::pair<int32_t, int32_t>>& Backgrounds() {
    static std::map<int32_t, std::pair<int32_t, int32_t>> backgrounds;
    return backgrounds;
}

inline bool BackgroundSize(int32_t index, int32_t& width, int32_t& height) {
    auto it = Backgrounds().find(index);
    if (it == Backgrounds().end()) return false;
    width = it->second.first;
    height = it->second.second;
    return true;
}

// What a builtin answered: its kind and its real or text.
struct Answer {
    uint32_t kind = VALUE_UNDEFINED;
    double real = 0;
    std::string text;
};

inline ScriptValue Text(const char* text) {
    ScriptValue value;
    value.InitString(text);
    return value;
}

// Calls a registered builtin through the call gate; the arguments are released afterwards.
inline Answer Call(const char* name, std::vector<ScriptValue> args = {}) {
    Answer answer;
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find(name, id)) << name;
    std::vector<ScriptValue*> pointers;
    for (ScriptValue& arg : args) pointers.push_back(&arg);
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    if (id >= 0) Code_CallBuiltin(nullptr, nullptr, result, int32_t(pointers.size()), id, pointers.data());
    answer.kind = result.Kind();
    answer.real = result.real;
    if (answer.kind == VALUE_STRING && result.GetText()) answer.text = result.GetText();
    result.FreePayload();
    for (ScriptValue& arg : args) arg.FreePayload();
    return answer;
}

// A list of real arguments.
inline std::vector<ScriptValue> Reals(std::initializer_list<double> reals) {
    std::vector<ScriptValue> values;
    for (double r : reals) values.push_back(ScriptValue::FromReal(r));
    return values;
}

class RoomTest : public ::testing::Test {
protected:
    RoomTest() {
        Runner_ResetModules();
        Runtime_Error_SetCapture(true);
        Object_StandInAdd("obj_a", -1);
        Object_StandInAdd("obj_b", -1);
        Backgrounds() = {{0, {320, 200}}};
        RoomServices services;
        services.backgroundSize = BackgroundSize;
        Room_SetServices(services);
    }
    ~RoomTest() override {
        Room_SetServices({});
        Backgrounds().clear();
        Runner_ResetModules();
    }

    // Builds an image holding `rooms` and hands its "ROOM" chunk to the reader. `patch` may damage
    // the image first (it gets the chunk body's image offset). The fault text, empty when none.
    template <typename Patch>
    std::string Load(const std::vector<std::optional<qxwriter::RoomInfo>>& rooms, RoomImageFormat format, Patch patch) {
        qxwriter::ImageWriter writer;
        qxwriter::AddRoomChunk(writer, rooms, format.version);
        writer.AddStringChunk();
        image_ = writer.Build();
        const uint32_t at = qxtest::ChunkBodyAt(image_, "ROOM");
        patch(image_, at);
        ImageFault fault;
        ImageReader whole(image_.data(), uint32_t(image_.size()), fault);
        ImageReader body = whole.View(at, qxtest::U32At(image_, at - 4), "ROOM");
        Room_LoadChunk(body, format);
        return fault.text;
    }
    std::string Load(const std::vector<std::optional<qxwriter::RoomInfo>>& rooms, RoomImageFormat format = {15, false, 0}) {
        return Load(rooms, format, [](std::vector<uint8_t>&, uint32_t) {});
    }

    // The active list's ids, head to tail.
    static std::vector<int32_t> Ids(const InstanceList& list) {
        std::vector<int32_t> ids;
        for (CInstance* i = list.head; i; i = i->m_pNext) ids.push_back(i->id);
        return ids;
    }

    std::vector<uint8_t> image_;
};

}  // namespace roomtest
