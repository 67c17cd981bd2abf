// The instance record of a saved game: 4-byte little-endian fields (ints as s32, floats as f32,
// the blend colour as u32, flags as s32 0 or 1), then the named properties when the instance
// has them, then the instance variables.
#include <bit>
#include <cstring>

#include "core/Console.h"
#include "core/Object_VariableList.h"
#include "core/Value_Record.h"
#include "core/Variable_Names.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_List.h"

namespace {

// Builds each field by shifting rather than copying memory, so the byte order in the stream does
// not depend on the host. The other writers all end in U32, which makes it the one place that
// fixes the layout.
class RecordOut {
public:
    explicit RecordOut(ValueRecordWriter& out) : out_(out) {}
    void U32(uint32_t v) {
        // Lowest byte first: 100000 is 0x000186A0 and goes out as A0 86 01 00.
        const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        out_.Write(bytes, 4);
    }
    void Int(int32_t v) { U32(uint32_t(v)); }
    void Flag(bool v) { Int(v ? 1 : 0); }
    // The bit pattern is stored, not a rounded number, so a float comes back exactly as it was.
    // 1.0f is 0x3F800000 and goes out as 00 00 80 3F.
    void Float(float v) { U32(std::bit_cast<uint32_t>(v)); }

private:
    ValueRecordWriter& out_;
};

// Reads stop at the first short read; every later one reads 0.
class RecordIn {
public:
    explicit RecordIn(ValueRecordReader& in) : in_(in) {}
    uint32_t U32() {
        uint8_t bytes[4] = {};
        // The failure sticks, so a caller can read a long run of fields and test Ok() once at the
        // end. Bytes from a partly filled read are dropped in favour of 0.
        if (ok_ && !in_.Read(bytes, 4)) ok_ = false;
        return ok_ ? uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24 : 0;
    }
    int32_t Int() { return int32_t(U32()); }
    bool Flag() { return Int() != 0; }
    float Float() { return std::bit_cast<float>(U32()); }
    bool Ok() const { return ok_; }

private:
    ValueRecordReader& in_;
    bool ok_ = true;
};

}  // namespace

// The stream carries no field names or tags, so position alone gives a value its meaning.
// Deserialise must read the same fields in the same order and width.
void CInstance::Serialise(ValueRecordWriter& out) {
    EnsureBoundingBox();
    RecordOut r(out);
    r.Int(id);
    r.Flag(deactivated);
    r.Int(object_index);
    r.Int(sprite_index);
    for (float v : {image_index, image_speed, image_xscale, image_yscale, image_angle, image_alpha}) r.Float(v);
    r.U32(image_blend);
    r.Int(mask_index);
    r.Float(depth);
    r.Flag(precise_mask);
    for (float v : {x, y, xstart, ystart, xprevious, yprevious, direction, speed, friction, gravity_direction, gravity,
                    hspeed, vspeed})
        r.Float(v);
    for (int32_t v : {bbox_left, bbox_right, bbox_top, bbox_bottom}) r.Int(v);
    r.Flag(visible);
    r.Flag(solid);
    r.Flag(persistent);
    // No count is written for the alarms; both sides loop over the array, so changing its size
    // changes the record layout.
    for (int32_t v : alarm) r.Int(v);
    r.Flag(marked);
    r.Int(path_index);
    for (float v : {path_position, path_positionprevious, path_speed, path_scale, path_orientation}) r.Float(v);
    r.Int(path_endaction);
    r.Float(path_origin_x);
    r.Float(path_origin_y);
    r.Int(timeline_index);
    for (float v : {timeline_position_previous, timeline_position, timeline_speed}) r.Float(v);
    r.Flag(timeline_running);
    r.Flag(timeline_loop);
    r.Flag(outside_room);
    // Nothing in the stream says whether properties follow. The reader decides by its own
    // m_pProperties, so both instances must agree on having them.
    if (m_pProperties) m_pProperties->Serialise(out);
    if (m_slotCount != 0) {
        const int32_t n = Code_Variable_InstanceNameCount();
        r.Int(n);
        for (int32_t i = 0; i < n; ++i) GetSlot(i)->WriteToBuffer(out);
    }
}

bool CInstance::Deserialise(ValueRecordReader& in, bool link) {
    RecordIn r(in);
    id = r.Int();
    deactivated = r.Flag();
    const int32_t objectIndex = r.Int();
    const int32_t sprite = r.Int();
    // Checked before the object index is used, because a short read yields 0 and 0 is a valid
    // object index.
    if (!r.Ok()) return false;
    // A deactivated instance passes false whatever `link` says, since deactivated instances stay
    // out of the object's lists. The sprite is assigned afterwards, so the saved one stands
    // whatever this call leaves there.
    SetObjectIndex(objectIndex, link && !deactivated);
    sprite_index = sprite;
    for (float* v : {&image_index, &image_speed, &image_xscale, &image_yscale, &image_angle, &image_alpha}) *v = r.Float();
    image_blend = r.U32();
    mask_index = r.Int();
    depth = r.Float();
    precise_mask = r.Flag();
    for (float* v : {&x, &y, &xstart, &ystart, &xprevious, &yprevious, &direction, &speed, &friction, &gravity_direction,
                     &gravity, &hspeed, &vspeed})
        *v = r.Float();
    for (int32_t* v : {&bbox_left, &bbox_right, &bbox_top, &bbox_bottom}) *v = r.Int();
    visible = r.Flag();
    solid = r.Flag();
    persistent = r.Flag();
    for (int32_t& v : alarm) v = r.Int();
    marked = r.Flag();
    // The mark was restored by plain assignment, so the shared count has to be raised here to
    // match.
    if (marked) ++Instance_OtherMarkedCount;
    path_index = r.Int();
    NoteMotion();
    for (float* v : {&path_position, &path_positionprevious, &path_speed, &path_scale, &path_orientation}) *v = r.Float();
    path_endaction = r.Int();
    path_origin_x = r.Float();
    path_origin_y = r.Float();
    timeline_index = r.Int();
    for (float* v : {&timeline_position_previous, &timeline_position, &timeline_speed}) *v = r.Float();
    timeline_running = r.Flag();
    timeline_loop = r.Flag();
    outside_room = r.Flag();
    // One test covers every read since the object index. It has to come before the properties,
    // which read from `in` directly and do not see this reader's failure state. On false, the
    // fields already assigned keep their new values.
    if (!r.Ok()) return false;
    if (m_pProperties && !m_pProperties->Deserialise(in)) return false;
    if (m_slotCount == 0) return true;
    const int32_t n = r.Int();
    if (!r.Ok() || n < 0) return false;
    // A mismatch does not stop the load: the loop follows the saved count, not this instance's, so
    // the records that were written are the ones consumed.
    if (n != m_slotCount) dbg_printf("WARNING! game_load variable mismatch - unpredictable results!\n");
    for (int32_t i = 0; i < n; ++i) {
        // Each value record is at least a kind word, so a count beyond the bytes left is damage.
        if (in.Remaining() < 4) return false;
        ScriptValue value;
        if (!value.ReadFromBuffer(in)) return false;
        GetSlot(i)->Assign(value);
        value.FreePayload();
    }
    return true;
}
