// A room built in code for the collision and motion tests: objects, box sprites, instances made
// by the room as the game makes them, and the collision-tree option switched on or off as the
// options chunk would.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "assets/Asset_Services.h"
#include "collision/Collision_Query.h"
#include "collision/Motion_Move.h"
#include "common/Test_InstanceWorld.h"
#include "core/Value_Script.h"
#include "image/Image_OptionsChunk.h"
#include "image/Image_Reader.h"
#include "instance/Instance_Collision.h"
#include "instance/Instance_Core.h"
#include "room/Room_Run.h"
#include "room/Room_Services.h"
#include "room/Room_Table.h"
#include "runner/Runner_Startup.h"

namespace collisiontest {

// Reads an options chunk of the new layout whose option word holds only the collision-tree bit.
inline void SetCollisionTree(bool on) {
    std::vector<uint8_t> body(16 * 4, 0);
    auto word = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) body[at * 4 + i] = uint8_t(value >> (8 * i));
    };
    word(0, 0xFFFFFFFFu);  // the new layout
    word(1, 2);            // its version
    word(2, on ? kOptionCollisionTree : 0);
    ImageFault fault;
    ASSERT_TRUE(Option_Load(ImageReader(body.data(), uint32_t(body.size()), fault), 15, false));
    ASSERT_EQ(Option_CollisionTree(), on);
}

inline void ResetAll() {
    Runner_ResetModules();
    Collision_ResetState();
    Motion_ResetState();
    Path_FreeAll();
}

// A square sprite of `size` pixels with its origin at the top left, one frame.
inline int32_t BoxSprite(int32_t size, bool precise = false, int32_t frames = 1) {
    auto sprite = std::make_unique<CSprite>();
    sprite->m_width = sprite->m_height = size;
    sprite->m_bboxRight = sprite->m_bboxBottom = size - 1;
    sprite->m_preciseCollision = precise;
    sprite->m_numb = frames;
    return Sprite_Add(std::move(sprite), "spr_box");
}

// The scene of a test, in the mode of its parameter (true: the collision tree).
class World : public ::testing::TestWithParam<bool> {
protected:
    World() {
        ResetAll();
        SetCollisionTree(GetParam());
        RoomTable::SetLength(1);
        Room_SetCurrent(new CRoom());
        RoomTable::Put(0, Room_Current());
        Room_Current()->width = 640;
        Room_Current()->height = 480;
        Room_SetNextInstanceId(TARGET_FIRST_ID);  // ids from 100001, as a game's header gives them
        sprite16_ = BoxSprite(16);
    }
    ~World() override { ResetAll(); }

    // An object drawn with `sprite` (none: -1), below `parent` when given.
    int32_t Object(const char* name, int32_t sprite, bool solid = false, int32_t parent = -1) {
        const int32_t index = Object_StandInAdd(name, parent);
        CObject* object = Object_FindByIndex(index);
        object->m_spriteIndex = sprite;
        if (solid) object->m_flags |= OBJECT_FLAG_SOLID;
        return index;
    }
    CInstance* Make(int32_t object, float x, float y) { return Room_Current()->CreateInstance(x, y, object); }

    int32_t sprite16_ = -1;
};

using Routine = void (*)(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*);

inline ScriptValue Real(double v) { return ScriptValue::FromReal(v); }

// Calls a builtin routine as the call gate does; the result.
template <typename Routine>
ScriptValue Call(Routine routine, CInstance* self, std::vector<ScriptValue> args, CInstance* other = nullptr) {
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    routine(result, self, other, int32_t(args.size()), args.data());
    return result;
}

inline double CallReal(Routine routine, CInstance* self, std::vector<double> args, CInstance* other = nullptr) {
    std::vector<ScriptValue> values;
    for (double v : args) values.push_back(Real(v));
    const ScriptValue result = Call(routine, self, values, other);
    return result.Kind() == VALUE_REAL || result.Kind() == VALUE_BOOL ? result.real : -999;
}

}  // namespace collisiontest
