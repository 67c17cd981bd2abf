/*
 * Turns live instances and objects into the flat fields and counted lists of a debugger reply.
 * Debug_WriteInstance runs the small writers in a fixed order and ends with the instance's own
 * variables. Debug_WriteSlotList walks numbered slots, while Debug_WriteObjectProperties walks
 * named properties. No field carries a tag, so the order of the calls is itself the wire format.
 * Values go through Debug_WriteValue, and each variable list has its count filled in by Close.
 */
#include "net/Debug_ReadInstance.h"

#include <cstring>

#include "assets/Sprite_Resource.h"
#include "assets/Sprite_Table.h"
#include "core/Variable_BuiltIn.h"
#include "data/Buffer_Core.h"
#include "instance/Instance_Core.h"
#include "net/Debug_Values.h"
#include "net/Debug_Wire.h"
#include "physics/Physics_Object.h"
#include "script/JS_Object.h"
#include "script/JS_PropertyIterator.h"

// Remembers where the count sits before the placeholder moves the cursor. The place is kept as an
// offset, and Close takes m_pData afresh, so it still holds if the buffer's memory moves while
// entries are written.
DebugCountedList::DebugCountedList(DebugReply& reply) : m_reply(reply), m_position(reply.Buffer()->m_cursor) {
    reply.U32(0);
}

// Writes over the placeholder in place and leaves the cursor alone, so whatever follows continues
// after the last entry. A list that is never closed reads as empty, because its count stays 0.
void DebugCountedList::Close() {
    // A reply that could not take the count has nowhere to put it either.
    IBuffer* buffer = m_reply.Buffer();
    if (m_position + 4 <= buffer->m_size) std::memcpy(buffer->m_pData + m_position, &m_count, 4);
}

namespace {

// Unset slots are neither sent nor counted, which is why each entry carries its id: with base
// 100000 and only slots 0 and 3 set, the list holds count 2 and the ids 100000 and 100003.
void Slot(DebugReply& reply, DebugCountedList& list, int32_t id, const ScriptValue& value) {
    if (value.Kind() == VALUE_UNSET) return;
    reply.S32(id);
    Debug_WriteValue(reply, value);
    list.Add();
}

void U32Flag(DebugReply& reply, bool on) { reply.U32(on ? 1 : 0); }

void WriteMotion(DebugReply& reply, const CInstance& i) {
    reply.U32(uint32_t(i.id));
    reply.U32(uint32_t(i.object_index));
    for (float v : {i.x, i.y, i.direction, i.friction, i.gravity, i.gravity_direction, i.hspeed, i.vspeed, i.speed,
                    i.xprevious, i.yprevious})
        reply.F32(v);
}

// Signed fields are cast to unsigned with their bits unchanged, so a sprite_index of -1 travels as
// 0xFFFFFFFF. The alarms follow without a count, so INSTANCE_ALARM_COUNT is part of the record's
// layout.
void WriteImage(DebugReply& reply, CInstance& i) {
    reply.U32(uint32_t(i.sprite_index));
    reply.F32(i.image_alpha);
    reply.F32(i.image_angle);
    reply.U32(i.image_blend);
    reply.F32(i.image_index);
    reply.U32(uint32_t(i.GetImageNumber()));
    reply.F32(i.image_speed);
    reply.F32(i.image_xscale);
    reply.F32(i.image_yscale);
    for (int32_t k = 0; k < INSTANCE_ALARM_COUNT; ++k) reply.U32(uint32_t(i.GetAlarm(k)));
}

void WritePathAndPlace(DebugReply& reply, const CInstance& i) {
    reply.U32(uint32_t(i.path_index));
    reply.F32(i.path_position);
    reply.F32(i.path_positionprevious);
    reply.U32(uint32_t(i.path_endaction));
    for (float v : {i.path_scale, i.path_speed, i.path_orientation, i.xstart, i.ystart}) reply.F32(v);
    U32Flag(reply, i.persistent);
    reply.F32(i.depth);
    U32Flag(reply, i.visible);
    reply.S32(i.mask_index);
    U32Flag(reply, i.solid);
    for (int32_t v : {i.bbox_top, i.bbox_bottom, i.bbox_left, i.bbox_right}) reply.S32(v);
}

// The sprite's size and origin at the instance's scale; 0 without a sprite.
void WriteSpriteBox(DebugReply& reply, const CInstance& i) {
    const CSprite* sprite = Sprite_Get(i.sprite_index);
    // Four zeros keep the record the same length when there is no sprite. Otherwise a width of 32
    // at image_xscale -0.5 gives -16: the sign of a mirrored scale is kept.
    if (!sprite) {
        for (int k = 0; k < 4; ++k) reply.F32(0);
        return;
    }
    reply.F32(float(sprite->m_width) * i.image_xscale);
    reply.F32(float(sprite->m_height) * i.image_yscale);
    reply.F32(float(sprite->m_xOrigin) * i.image_xscale);
    reply.F32(float(sprite->m_yOrigin) * i.image_yscale);
}

// The physics fields, in record order: what the builtin variable of that name reports (0 when it
// reports nothing) as a float or as a 0/1 word; the two angles come from the body itself, in
// degrees as radians x 180 over the float value of pi.
double Rotation(const b2Body& body) { return body.GetAngle(); }
double Spin(const b2Body& body) { return body.GetAngularVelocity(); }

struct PhysicsField {
    const char* name;
    bool isFloat;
    // When set, the value is read from the body through this function and turned into degrees, and
    // the builtin's getter is not called.
    double (*radians)(const b2Body&) = nullptr;
};
const PhysicsField kPhysicsFields[] = {
    {"phy_active", false},           {"phy_fixed_rotation", false},   {"phy_angular_velocity", true, Spin},
    {"phy_linear_velocity_x", true}, {"phy_linear_velocity_y", true}, {"phy_speed_x", true},
    {"phy_speed_y", true},           {"phy_position_x", true},        {"phy_position_y", true},
    {"phy_rotation", true, Rotation}, {"phy_bullet", false},          {"phy_com_x", true},
    {"phy_com_y", true},             {"phy_dynamic", false},          {"phy_kinematic", false},
    {"phy_inertia", true},           {"phy_mass", true},              {"phy_sleeping", false},
};

// Asks the variable's own getter, without an array index. A missing entry, a missing getter, a
// getter that returns false or a result that is neither real nor bool gives 0. Bools keep their
// value in the same `real` member.
double BuiltinReal(CInstance* instance, const char* name) {
    const BuiltinVariable* entry = Variable_BuiltIn_Entry(Variable_BuiltIn_Find(name));
    ScopedValue out;
    if (!entry || !entry->getter || !entry->getter(instance, ARRAY_INDEX_NONE, &*out)) return 0;
    return out->Kind() == VALUE_REAL || out->Kind() == VALUE_BOOL ? out->real : 0;
}

double PhysicsValue(CInstance& i, const PhysicsField& f) {
    const b2Body* body = i.m_pPhysicsObject ? i.m_pPhysicsObject->Body() : nullptr;
    // Without a body nothing is looked up, so all the physics fields of such an instance are 0.
    if (!body) return 0;
    // A body turned by 1 radian reports about 57.3 degrees.
    return f.radians ? f.radians(*body) * 180.0 / 3.1415927410125732 : BuiltinReal(&i, f.name);
}

// Writes one 4-byte field for each table row, so adding, removing or moving a row shifts
// everything the debugger reads after it. Flags come back as reals, and anything above 0.5 counts
// as on.
void WritePhysics(DebugReply& reply, CInstance& i) {
    for (const PhysicsField& f : kPhysicsFields) {
        const double v = PhysicsValue(i, f);
        if (f.isFloat)
            reply.F32(float(v));
        else
            U32Flag(reply, v > 0.5);
    }
}

void WriteTimeline(DebugReply& reply, const CInstance& i) {
    reply.U32(uint32_t(i.timeline_index));
    U32Flag(reply, i.timeline_running);
    reply.F32(i.timeline_speed);
    reply.F32(i.timeline_position);
    U32Flag(reply, i.timeline_loop);
}

}  // namespace

// An object can hold values in a plain slot array, in a slot map or in both, and both are walked
// into the same list. In the array the index is the slot number; the map hands the number back
// through `slot`, while `position` keeps the walk's place.
void Debug_WriteSlotList(DebugReply& reply, const QxObjectBase* object, int32_t base) {
    DebugCountedList list(reply);
    if (object && object->m_slots)
        for (int32_t k = 0; k < object->m_slotCapacity; ++k) Slot(reply, list, base + k, object->m_slots[k]);
    if (object && object->m_pSlotMap) {
        int32_t position = 0;
        int32_t slot = 0;
        while (ScriptValue** cell = object->m_pSlotMap->NextUsed(position, &slot)) Slot(reply, list, base + slot, **cell);
    }
    list.Close();
}

// The instance must not be null. The box is refreshed first because WritePathAndPlace reads the
// bbox members directly.
void Debug_WriteInstance(DebugReply& reply, CInstance* instance) {
    instance->EnsureBoundingBox();
    WriteMotion(reply, *instance);
    WriteImage(reply, *instance);
    WritePathAndPlace(reply, *instance);
    WriteSpriteBox(reply, *instance);
    WritePhysics(reply, *instance);
    WriteTimeline(reply, *instance);
    Debug_WriteSlotList(reply, instance, DEBUG_INSTANCE_VARIABLE_BASE);
}

void Debug_WriteObjectProperties(DebugReply& reply, QxObjectBase* object) {
    DebugCountedList list(reply);
    PropertyIterator names;
    names.Init(object, PropertyIterator::MASK_ANY);
    ScopedValue name;
    while (names.Next(*name)) {
        // Declared inside the loop so that each property starts out unset; a value left from the
        // previous name would defeat the test for the fallback below. A property that is still
        // unset after both reads is sent and counted all the same, unlike an unset slot.
        ScopedValue value;
        JS_GetOwnProperty(object, *value, name->GetText());
        // Objects made outside the object model have no routine of their own: read what they store.
        if (value->Kind() == VALUE_UNSET) JS_GetOwnPropertyDefault(object, *value, name->GetText());
        reply.Text(name->GetText());
        Debug_WriteValue(reply, *value);
        list.Add();
    }
    list.Close();
}
