// The builder of the objects chunk "OBJT": per object its name, sprite, flags, depth, parent,
// mask, physics settings and event table. An event's actions carry the code index the runner
// runs (the word at offset 32 of an action record); an event without actions has no code.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "writer/Writer_Image.h"

namespace qxwriter {

struct ObjectEventInfo {
    uint32_t subtype = 0;
    std::vector<int32_t> actionCodes;  // one action record per code index
};

struct ObjectPhysicsInfo {
    bool uses = false;
    bool sensor = false;
    int32_t shapeKind = 0;
    float density = 0.5f;
    float restitution = 0.1f;
    int32_t collisionGroup = 0;
    float linearDamping = 0.1f;
    float angularDamping = 0.1f;
    float friction = 0.2f;  // with awake and kinematic: bytecode version 9 and later
    bool awake = true;
    bool kinematic = false;
    std::vector<std::pair<float, float>> points;
};

struct ObjectInfo {
    std::string name;
    int32_t sprite = -1;  // the word as written, marker bits included
    bool visible = true;
    bool solid = false;
    int32_t depth = 0;
    bool persistent = false;
    int32_t parent = -100;  // -100: none
    int32_t mask = -1;
    ObjectPhysicsInfo physics;  // written from bytecode version 6 on
    std::array<std::vector<ObjectEventInfo>, 12> events;  // by event type
};

// An event record (subtype, action offsets, the actions) at the body's end; timeline moments
// carry the same records.
void WriteEventRecord(ImageWriter& image, ChunkBody& body, const ObjectEventInfo& event);

// A missing object leaves its index empty (offset 0). `version` is the header's bytecode version.
ChunkBody& AddObjectChunk(ImageWriter& image, const std::vector<std::optional<ObjectInfo>>& objects, uint8_t version);

}  // namespace qxwriter
