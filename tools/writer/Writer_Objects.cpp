/*
 * Writes each object as fixed fields, physics settings where the version has them, and an event
 * table nested three deep: event types, events, actions. Every level is a count and a list of
 * offsets, followed by the items those offsets point to. References reserves the offsets and the
 * caller marks each label just before writing its item. The event record writer is shared with
 * code outside the objects chunk.
 */
#include "writer/Writer_Objects.h"

#include "writer/Writer_Records.h"

namespace qxwriter {

namespace {

// Byte offset of the code index inside an action record; the words before it are written as 0.
constexpr uint32_t kActionCodeAt = 32;

void Flag(ChunkBody& body, bool value) { body.U32(value ? 1 : 0); }

void WritePhysics(ChunkBody& body, const ObjectPhysicsInfo& p, uint8_t version) {
    Flag(body, p.uses);
    Flag(body, p.sensor);
    body.I32(p.shapeKind);
    body.F32(p.density);
    body.F32(p.restitution);
    body.I32(p.collisionGroup);
    body.F32(p.linearDamping);
    body.F32(p.angularDamping);
    body.U32(uint32_t(p.points.size()));
    // These three words sit between the point count and the points, so the count cannot be moved
    // down next to the loop.
    if (version >= 9) {
        body.F32(p.friction);
        Flag(body, p.awake);
        Flag(body, p.kinematic);
    }
    for (const auto& [x, y] : p.points) {
        body.F32(x);
        body.F32(y);
    }
}

// u32 count, then a label reference per item; returns the labels for the items to mark.
std::vector<Label> References(ImageWriter& image, ChunkBody& body, size_t count) {
    // Labels come back in item order, and each must be marked later: Build throws for one that is
    // referenced but never marked.
    std::vector<Label> labels;
    body.U32(uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
        labels.push_back(image.NewLabel());
        body.Ref(labels.back());
    }
    return labels;
}

void WriteEventTable(ImageWriter& image, ChunkBody& body, const ObjectInfo& object) {
    // There is a row for each of the 12 event types, used or not. A type without events still gets
    // an offset, which leads to a row holding only the count 0.
    const std::vector<Label> rows = References(image, body, object.events.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        body.Mark(rows[r]);
        const std::vector<ObjectEventInfo>& events = object.events[r];
        const std::vector<Label> records = References(image, body, events.size());
        for (size_t e = 0; e < records.size(); ++e) {
            body.Mark(records[e]);
            WriteEventRecord(image, body, events[e]);
        }
    }
}

void WriteObject(ImageWriter& image, ChunkBody& body, const ObjectInfo& object, uint8_t version) {
    if (object.name.empty()) body.NoString();
    else body.StringRef(object.name);
    body.I32(object.sprite);
    Flag(body, object.visible);
    Flag(body, object.solid);
    body.I32(object.depth);
    Flag(body, object.persistent);
    body.I32(object.parent);
    body.I32(object.mask);
    // At version 5 and below the event table follows the mask directly.
    if (version > 5) WritePhysics(body, object.physics, version);
    WriteEventTable(image, body, object);
}

}  // namespace

void WriteEventRecord(ImageWriter& image, ChunkBody& body, const ObjectEventInfo& event) {
    body.U32(event.subtype);
    const std::vector<Label> actions = References(image, body, event.actionCodes.size());
    for (size_t i = 0; i < actions.size(); ++i) {
        body.Mark(actions[i]);
        // `at` runs 0, 4, ... 28, which gives eight zero words and puts the code index at byte 32.
        for (uint32_t at = 0; at < kActionCodeAt; at += 4) body.U32(0);
        body.I32(event.actionCodes[i]);
    }
}

ChunkBody& AddObjectChunk(ImageWriter& image, const std::vector<std::optional<ObjectInfo>>& objects, uint8_t version) {
    return AddRecordTableChunk(image, "OBJT", objects, [&](ChunkBody& body, const ObjectInfo& record) {
        WriteObject(image, body, record, version);
    });
}

}  // namespace qxwriter
