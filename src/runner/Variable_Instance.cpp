// The instance list: the fields of the instance an access names (x, speed, alarm, sprite_index,
// ...), a few values registered with them that do not depend on it (async_load, display_aa,
// delta_time, webgl_enabled), its physics body (Variable_InstancePhysics.cpp) and its layer.
// The instance is never null for this list.
#include "assets/Asset_Services.h"
#include "instance/Instance_Core.h"
#include "render/GR_Services.h"
#include "room/Layer_Core.h"
#include "room/Layer_Room.h"
#include "room/Room_Run.h"
#include "room/Room_Services.h"
#include "runner/Async_Requests.h"
#include "runner/Runner_Loop.h"
#include "runner/Runner_LoopState.h"
#include "runner/Variable_Lists.h"
#include "runner/Variable_Support.h"

namespace {
// The written value is read as a real first and then narrowed, so 0.1 is stored as the nearest
// 32-bit float and a script reads back about 0.10000000149.
float Single(ScriptValue* value) { return Value_RealToFloat(Variable_Real(value)); }

// ---- plain fields ----

template <auto Member>
bool GV_Field(CInstance* self, int32_t, ScriptValue* out) {
    // The field's own type picks the Variable_FieldReal overload: a bool reads as 0 or 1, an
    // int32_t keeps its sign, and a uint32_t stays non-negative, so a colour of 0xFFFFFFFF reads
    // as 4294967295.
    return Variable_PutReal(out, Variable_FieldReal(self->*Member));
}
// Stored in single precision, nothing else.
template <float CInstance::*Member>
bool SV_Float(CInstance* self, int32_t, ScriptValue* value) {
    // The float goes straight into the field, so a field with state derived from it belongs in a
    // SetterRow instead.
    self->*Member = Single(value);
    return true;
}
// Single precision, rounded.
template <int32_t CInstance::*Member>
bool SV_Rounded(CInstance* self, int32_t, ScriptValue* value) {
    // Narrowing comes before rounding and halves go to even: 2.5 stores 2, 3.5 stores 4, and
    // 16777217 stores 16777216, because a float cannot hold the odd number.
    self->*Member = Variable_RoundSingle(Variable_Real(value));
    return true;
}
// The flag rule of the global list: the rounded value is at least 1.
template <bool CInstance::*Member>
bool SV_Flag(CInstance* self, int32_t, ScriptValue* value) {
    // 0.5 rounds to 0 and clears the flag, 0.6 rounds to 1 and sets it, and -1 clears it, which is
    // where this rule parts from SV_NonZero.
    self->*Member = Variable_Flag(Variable_Real(value));
    return true;
}
// solid, visible, persistent: any value that rounds to non-zero, so -1 counts as set.
template <bool CInstance::*Member>
bool SV_NonZero(CInstance* self, int32_t, ScriptValue* value) {
    // Values from -0.5 to 0.5 round to zero and clear the field; 0.6 and -0.6 both set it.
    self->*Member = Variable_RoundSingle(Variable_Real(value)) != 0;
    return true;
}
// Through the instance's setter, which keeps derived state in step.
template <void (CInstance::*Setter)(float)>
bool SV_Through(CInstance* self, int32_t, ScriptValue* value) {
    (self->*Setter)(Single(value));
    return true;
}

// A null setter marks the row as read-only. The member is a template argument, so each row gets
// its own getter and needs no lookup at run time.
template <auto Member>
constexpr VariableRow ReadOnly(const char* name) {
    return {name, GV_Field<Member>, nullptr};
}
// Getter and setter are instantiated from the same member, so a row built here cannot read one
// field and write another.
template <float CInstance::*Member>
constexpr VariableRow FloatRow(const char* name) {
    return {name, GV_Field<Member>, SV_Float<Member>};
}
// Reads take the field itself while writes go through the setter, so a script reads back what the
// setter left in the field. Member and Setter are given separately and must belong together; the
// compiler does not check that they do.
template <float CInstance::*Member, void (CInstance::*Setter)(float)>
constexpr VariableRow SetterRow(const char* name) {
    return {name, GV_Field<Member>, SV_Through<Setter>};
}

// ---- fields with their own rules ----

bool SV_X(CInstance* self, int32_t, ScriptValue* value) {
    // SetPosition takes both coordinates, so the axis that was not written is passed back as it
    // stands.
    self->SetPosition(Single(value), self->y);
    return true;
}
bool SV_Y(CInstance* self, int32_t, ScriptValue* value) {
    self->SetPosition(self->x, Single(value));
    return true;
}

// An access without an index, or with one outside the alarm slots, uses slot 0, so a bare alarm
// means alarm[0].
bool GV_Alarm(CInstance* self, int32_t index, ScriptValue* out) {
    return Variable_PutReal(out, self->GetAlarm(Variable_Slot(index, INSTANCE_ALARM_COUNT)));
}
bool SV_Alarm(CInstance* self, int32_t index, ScriptValue* value) {
    self->SetAlarm(Variable_Slot(index, INSTANCE_ALARM_COUNT), Variable_RoundSingle(Variable_Real(value)));
    return true;
}

// An equal depth leaves the instance where it is in the room's order.
bool SV_Depth(CInstance* self, int32_t, ScriptValue* value) {
    const float depth = Single(value);
    // Compared after narrowing: writing 0.1 twice matches the float already stored, and the second
    // write returns without touching the room's order.
    if (depth == self->depth) return true;
    self->SetDepth(depth);
    // Told after SetDepth, so the instance already carries its new depth when the layer code
    // receives it.
    Layer_InstanceDepthChanged(Room_Current(), self);
    return true;
}

template <int32_t CInstance::*Side>
bool GV_BoundingBox(CInstance* self, int32_t, ScriptValue* out) {
    // The sides are fields that may lag behind the instance, so they are brought up to date before
    // the read. Reading the member without this call could give the box of an earlier position or
    // sprite.
    self->EnsureBoundingBox();
    return Variable_PutReal(out, self->*Side);
}

// The sprite index truncates, unlike the mask index, which rounds.
bool SV_SpriteIndex(CInstance* self, int32_t, ScriptValue* value) {
    self->SetSpriteIndex(value->AsInt32());
    return true;
}
// A written 2.7 selects mask 3, and 2.5 selects mask 2 by the halves-to-even rule.
bool SV_MaskIndex(CInstance* self, int32_t, ScriptValue* value) {
    self->SetMaskIndex(Variable_RoundSingle(Variable_Real(value)));
    return true;
}

// The frame is reported just while the animation stands still, that is, while image_speed is
// exactly 0; a moving animation reads as -1, whichever frame it shows.
bool GV_ImageSingle(CInstance* self, int32_t, ScriptValue* out) {
    return Variable_PutReal(out, self->image_speed == 0.0f ? double(self->image_index) : -1.0);
}
// One write controls both frame and speed. Writing 3 shows frame 3 and stops there, so the next
// read gives 3; writing -1 sets the animation going again, and the next read gives -1.
bool SV_ImageSingle(CInstance* self, int32_t, ScriptValue* value) {
    const double frame = Variable_Real(value);
    if (frame < 0) {
        // The speed becomes 1, not the one in force before the animation was stopped, and
        // image_index stays where it was.
        self->image_speed = 1;
    } else {
        // The fraction is kept: 2.5 is stored as 2.5, not rounded to a whole frame.
        self->image_index = Value_RealToFloat(frame);
        self->image_speed = 0;
    }
    return true;
}
// Asked of the instance at each read; there is no setter for it in the table.
bool GV_ImageNumber(CInstance* self, int32_t, ScriptValue* out) {
    return Variable_PutReal(out, self->GetImageNumber());
}

// The sprite's size or origin on one axis, times the instance's scale on that axis.
template <int32_t CSprite::*Measure, float CInstance::*Scale>
bool GV_SpriteMeasure(CInstance* self, int32_t, ScriptValue* out) {
    // The sprite is looked up at each read, so a changed sprite_index shows at once. An index that
    // gives no sprite measures 0. The product is taken in single precision and keeps the scale's
    // sign: a width of 32 at an xscale of -1.5 reads as -48.
    const CSprite* sprite = Sprite_Get(self->sprite_index);
    return Variable_PutReal(out, sprite ? double(float(sprite->*Measure) * self->*Scale) : 0.0);
}

bool SV_ImageBlend(CInstance* self, int32_t, ScriptValue* value) {
    // Colours of up to 24 bits survive the narrowing to float exactly, 16777215 among them. The
    // cast to unsigned makes a written -1 the bit pattern 0xFFFFFFFF.
    self->image_blend = uint32_t(Variable_RoundSingle(Variable_Real(value)));
    return true;
}

// ---- values that do not depend on the instance ----

bool GV_AsyncLoad(CInstance*, int32_t, ScriptValue* out) { return Variable_PutReal(out, Async_LoadMap()); }
bool GV_DisplayAa(CInstance*, int32_t, ScriptValue* out) { return Variable_PutReal(out, GR_AntiAliasLevels()); }
// Taken from the loop's shared state, so it is the same for every instance that asks.
bool GV_DeltaTime(CInstance*, int32_t, ScriptValue* out) { return Variable_PutReal(out, double(g_Loop.deltaTime)); }
// A constant: it reads as 1 without consulting the renderer.
bool GV_WebglEnabled(CInstance*, int32_t, ScriptValue* out) { return Variable_PutReal(out, 1); }

// ---- layer ----

// Scripts see only the layers they could name: a dynamic layer reads as none.
bool RoomHasLayer(CRoom* room, int32_t id) {
    // An id that names no layer in the room gives null, which must be ruled out before the dynamic
    // flag is read.
    const CLayer* layer = Layer_FindById(room, id);
    return layer && !layer->dynamic;
}

bool GV_Layer(CInstance* self, int32_t, ScriptValue* out) {
    // Being on a layer is not enough, since the stored id must also name a non-dynamic layer of
    // the current room. Otherwise the read gives -1 while the stored id stays unchanged.
    const bool onLayer = self->on_layer && RoomHasLayer(Room_Current(), self->layer);
    return Variable_PutReal(out, onLayer ? self->layer : -1);
}
// Moves the instance in a fixed order: it leaves its old layer while self->layer still holds the
// old id, then the new id is stored, then the instance joins the layer found under that id.
bool SV_Layer(CInstance* self, int32_t, ScriptValue* value) {
    CRoom* room = Room_Current();
    if (room) Layer_RemoveInstance(room, self);
    // Cleared here as well as by way of the removal, because the removal is skipped when there is
    // no room.
    self->on_layer = false;
    // The id is converted without the rounding step that alarms and the mask index go through.
    self->layer = Value_RealToInt32(Variable_Real(value));
    Layer_AddInstanceToLayer(room, Layer_FindById(room, self->layer), self);
    return true;
}

// Row order is part of the contract, because a row's position gives the variable its id. A row
// inserted here shifts the ids of the rows below it, of the instance-free values, the phy_ names,
// layer and the whole global list. Rows are spelled out where getter and setter do not form one of
// the standard pairs.
const VariableRow kMotionAndState[] = {
    {"x", GV_Field<&CInstance::x>, SV_X},
    {"y", GV_Field<&CInstance::y>, SV_Y},
    FloatRow<&CInstance::xprevious>("xprevious"),
    FloatRow<&CInstance::yprevious>("yprevious"),
    FloatRow<&CInstance::xstart>("xstart"),
    FloatRow<&CInstance::ystart>("ystart"),
    SetterRow<&CInstance::hspeed, &CInstance::SetHSpeed>("hspeed"),
    SetterRow<&CInstance::vspeed, &CInstance::SetVSpeed>("vspeed"),
    SetterRow<&CInstance::direction, &CInstance::SetDirection>("direction"),
    SetterRow<&CInstance::speed, &CInstance::SetSpeed>("speed"),
    SetterRow<&CInstance::friction, &CInstance::SetFriction>("friction"),
    SetterRow<&CInstance::gravity, &CInstance::SetGravity>("gravity"),
    FloatRow<&CInstance::gravity_direction>("gravity_direction"),

    ReadOnly<&CInstance::object_index>("object_index"),
    ReadOnly<&CInstance::id>("id"),
    {"alarm", GV_Alarm, SV_Alarm},
    {"solid", GV_Field<&CInstance::solid>, SV_NonZero<&CInstance::solid>},
    {"visible", GV_Field<&CInstance::visible>, SV_NonZero<&CInstance::visible>},
    {"persistent", GV_Field<&CInstance::persistent>, SV_NonZero<&CInstance::persistent>},
    {"depth", GV_Field<&CInstance::depth>, SV_Depth},
    {"bbox_left", GV_BoundingBox<&CInstance::bbox_left>, nullptr},
    {"bbox_right", GV_BoundingBox<&CInstance::bbox_right>, nullptr},
    {"bbox_top", GV_BoundingBox<&CInstance::bbox_top>, nullptr},
    {"bbox_bottom", GV_BoundingBox<&CInstance::bbox_bottom>, nullptr},

    {"sprite_index", GV_Field<&CInstance::sprite_index>, SV_SpriteIndex},
    FloatRow<&CInstance::image_index>("image_index"),
    {"image_single", GV_ImageSingle, SV_ImageSingle},
    {"image_number", GV_ImageNumber, nullptr},
    {"sprite_width", GV_SpriteMeasure<&CSprite::m_width, &CInstance::image_xscale>, nullptr},
    {"sprite_height", GV_SpriteMeasure<&CSprite::m_height, &CInstance::image_yscale>, nullptr},
    {"sprite_xoffset", GV_SpriteMeasure<&CSprite::m_xOrigin, &CInstance::image_xscale>, nullptr},
    {"sprite_yoffset", GV_SpriteMeasure<&CSprite::m_yOrigin, &CInstance::image_yscale>, nullptr},
    SetterRow<&CInstance::image_xscale, &CInstance::SetImageXScale>("image_xscale"),
    SetterRow<&CInstance::image_yscale, &CInstance::SetImageYScale>("image_yscale"),
    SetterRow<&CInstance::image_angle, &CInstance::SetImageAngle>("image_angle"),
    FloatRow<&CInstance::image_alpha>("image_alpha"),
    FloatRow<&CInstance::image_speed>("image_speed"),
    {"image_blend", GV_Field<&CInstance::image_blend>, SV_ImageBlend},
    {"mask_index", GV_Field<&CInstance::mask_index>, SV_MaskIndex},

    ReadOnly<&CInstance::path_index>("path_index"),
    SetterRow<&CInstance::path_position, &CInstance::SetPathPosition>("path_position"),
    SetterRow<&CInstance::path_positionprevious, &CInstance::SetPathPositionPrevious>("path_positionprevious"),
    SetterRow<&CInstance::path_speed, &CInstance::SetPathSpeed>("path_speed"),
    FloatRow<&CInstance::path_scale>("path_scale"),
    FloatRow<&CInstance::path_orientation>("path_orientation"),
    {"path_endaction", GV_Field<&CInstance::path_endaction>, SV_Rounded<&CInstance::path_endaction>},
    {"timeline_index", GV_Field<&CInstance::timeline_index>, SV_Rounded<&CInstance::timeline_index>},
    FloatRow<&CInstance::timeline_position>("timeline_position"),
    FloatRow<&CInstance::timeline_speed>("timeline_speed"),
    {"timeline_running", GV_Field<&CInstance::timeline_running>, SV_Flag<&CInstance::timeline_running>},
    {"timeline_loop", GV_Field<&CInstance::timeline_loop>, SV_Flag<&CInstance::timeline_loop>},
};

// Registered with the instance list, though they depend on no instance.
const VariableRow kInstanceFree[] = {
    {"async_load", GV_AsyncLoad, nullptr},
    {"display_aa", GV_DisplayAa, nullptr},
    {"delta_time", GV_DeltaTime, nullptr},
    {"webgl_enabled", GV_WebglEnabled, nullptr},
};
}  // namespace

// Registers the list in id order, so these calls must not be swapped. The needs-instance setting
// is a mode of the registry: it applies to the rows added after it, not to the whole list.
void Variable_RegisterInstanceList() {
    Variable_AddRows(kMotionAndState);
    // Switched off for these four rows alone, whose getters ignore the instance they are given.
    Variable_BuiltIn_SetNeedsInstance(false);
    Variable_AddRows(kInstanceFree);
    // Must be back on before the phy_ names and layer are added, since their getters and setters
    // dereference the instance.
    Variable_BuiltIn_SetNeedsInstance(true);
    Variable_RegisterInstancePhysics();
    // Added after the physics names rather than in the first table, which fixes its id behind
    // theirs.
    Variable_BuiltIn_Add("layer", GV_Layer, SV_Layer);
}
