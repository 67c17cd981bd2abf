// The phy_ names of the instance list: the instance's body in the room's physics world. Positions
// and speeds are pixels (metres / the world's scale), angles degrees, per-frame speeds divided by
// the frame rate. Without a body, or without a world where the scale is needed, nothing is read
// or changed.
#include <cmath>

#include "core/Math_Trig.h"
#include "core/Timing_Clock.h"
#include "image/Image_Data.h"
#include "instance/Instance_Core.h"
#include "physics/Physics_Services.h"
#include "room/Room_Run.h"
#include "runner/Runner_Loop.h"
#include "runner/Variable_Lists.h"
#include "runner/Variable_Support.h"

namespace {

// What a read or write needs, gathered for the length of one access. The object is borrowed from
// the instance. Scale and rate keep their default of 1 when the world was not asked for, so a
// function that uses either must be registered with World set to true.
struct Body {
    CPhysicsObject* object = nullptr;
    double scale = 1;  // metres per pixel
    double rate = 1;   // frames per second
};

// The instance's body; with `world`, also the world's scale and the frame rate.
bool FindBody(CInstance* self, bool world, Body& body) {
    body.object = self->m_pPhysicsObject;
    // Both the wrapper and the physics library's body inside it must exist, because the functions
    // below dereference the two without further tests.
    if (!body.object || !body.object->Body()) return false;
    if (!world) return true;
    // A body alone is not enough here: without the room's world there is no scale, and the access
    // fails instead of using 1.
    if (!Room_Current() || !Room_Current()->physicsWorld) return false;
    body.scale = Room_Current()->physicsWorld->m_pixelToMetre;
    // The frame rate comes from the game timer for version2 images and from the room's speed for
    // others. It turns speeds per second into speeds per frame and back.
    body.rate = Runner_Image().version2 ? g_GameTimer.GetRate() : double(Room_Current()->speed);
    return true;
}

// The result passes through single precision, so it has float accuracy although it is returned as
// a double.
double Degrees(double radians) { return double(float(radians * 180.0 / kMathPi)); }

// A read of the body: Read(body) gives the value.
template <bool World, double (*Read)(const Body&)>
bool GV_Body(CInstance* self, int32_t, ScriptValue* out) {
    Body body;
    // The short circuit matters: Read runs once the body is known to exist, and on failure the
    // output keeps its old value.
    return FindBody(self, World, body) && Variable_PutReal(out, Read(body));
}
// A write to the body: Write(body, value).
template <bool World, void (*Write)(const Body&, double)>
bool SV_Body(CInstance* self, int32_t, ScriptValue* value) {
    Body body;
    // Tested before the value is converted, so a write without a body has no effect at all.
    if (!FindBody(self, World, body)) return false;
    Write(body, Variable_Real(value));
    return true;
}

// ---- the values ----

const b2Body& B(const Body& b) { return *b.object->Body(); }

// The library keeps radians, so the read converts: a quarter turn reads as about 90.
double Rotation(const Body& b) { return Degrees(B(b).GetAngle()); }
// The value is handed to the physics object as the script gave it, in degrees; no conversion
// happens here.
void SetRotation(const Body& b, double v) { b.object->SetRotation(Value_RealToFloat(v)); }

// Metres divided by metres per pixel: at a scale of 0.1, a body at 5 metres reads as 50 pixels.
double PositionX(const Body& b) { return B(b).GetPosition().x / b.scale; }
double PositionY(const Body& b) { return B(b).GetPosition().y / b.scale; }
// The written pixels become metres, so 50 at a scale of 0.1 gives 5. The other coordinate is
// passed on in metres as the body holds it, so it is not rounded by a trip through pixels.
void SetPositionX(const Body& b, double v) {
    b.object->SetPosition(Value_RealToFloat(v * b.scale), B(b).GetPosition().y);
}
void SetPositionY(const Body& b, double v) {
    b.object->SetPosition(B(b).GetPosition().x, Value_RealToFloat(v * b.scale));
}

// Read in degrees per second; unlike the phy_speed names, it is not divided by the frame rate.
double AngularVelocity(const Body& b) { return Degrees(B(b).GetAngularVelocity()); }
void SetAngularVelocity(const Body& b, double v) { b.object->SetAngularVelocity(Value_RealToFloat(v)); }

double VelocityX(const Body& b) { return B(b).GetLinearVelocity().x / b.scale; }
double VelocityY(const Body& b) { return B(b).GetLinearVelocity().y / b.scale; }
// Both components are set in one call, so the vertical one is read back from the body and passed
// on unscaled.
void SetVelocityX(const Body& b, double v) {
    b.object->SetLinearVelocity(Value_RealToFloat(v * b.scale), B(b).GetLinearVelocity().y);
}
void SetVelocityY(const Body& b, double v) {
    b.object->SetLinearVelocity(B(b).GetLinearVelocity().x, Value_RealToFloat(v * b.scale));
}

// Pixels per frame: 120 pixels per second at 60 frames per second reads as 2.
double SpeedX(const Body& b) { return VelocityX(b) / b.rate; }
double SpeedY(const Body& b) { return VelocityY(b) / b.rate; }
// The inverse of the read: 2 pixels per frame at 60 frames per second becomes 120 pixels per
// second, which SetVelocityX then scales to metres.
void SetSpeedX(const Body& b, double v) { SetVelocityX(b, v * b.rate); }
void SetSpeedY(const Body& b, double v) { SetVelocityY(b, v * b.rate); }

double AngularDamping(const Body& b) { return B(b).GetAngularDamping(); }
double LinearDamping(const Body& b) { return B(b).GetLinearDamping(); }
void SetAngularDamping(const Body& b, double v) { b.object->SetAngularDamping(Value_RealToFloat(v)); }
void SetLinearDamping(const Body& b, double v) { b.object->SetLinearDamping(Value_RealToFloat(v)); }

// Switches take the value itself, not rounded: anything above one half is on.
double Bullet(const Body& b) { return B(b).IsBullet(); }
// The library's bool widens to 0 or 1.
double FixedRotation(const Body& b) { return B(b).IsFixedRotation(); }
double Active(const Body& b) { return PhysicsAdapter_IsActive(&B(b)); }
// 0.5 leaves the switch off and 0.6 turns it on; -1 turns it off, although it would set a flag
// such as solid or visible.
void SetBullet(const Body& b, double v) { b.object->Body()->SetBullet(v > 0.5); }
void SetFixedRotation(const Body& b, double v) { b.object->SetFixedRotation(v > 0.5); }
void SetActive(const Body& b, double v) { PhysicsAdapter_SetActive(b.object->Body(), v > 0.5); }

double Mass(const Body& b) { return B(b).GetMass(); }
// About the body's origin: the library's own answer already moves it there from the centre.
double Inertia(const Body& b) { return B(b).GetInertia(); }
double CentreX(const Body& b) { return B(b).GetWorldCenter().x / b.scale; }
double CentreY(const Body& b) { return B(b).GetWorldCenter().y / b.scale; }
// Built from the per-frame speeds, so it shares the unit of phy_speed_x and not that of the linear
// velocities: components of 3 and 4 give 5. The squares are summed in single precision.
double Speed(const Body& b) {
    const float x = float(SpeedX(b));
    const float y = float(SpeedY(b));
    const float squares = x * x + y * y;
    return double(float(std::sqrt(double(squares))));
}
// A static body reads 0 here and 0 for phy_kinematic, which is how a script can recognise one.
double Dynamic(const Body& b) { return B(b).GetType() == b2_dynamicBody; }
double Kinematic(const Body& b) { return B(b).GetType() == b2_kinematicBody; }
// The library reports whether a body is awake, so the answer is inverted.
double Sleeping(const Body& b) { return !B(b).IsAwake(); }
// The previous position is kept by the physics object, not by the library's body, and is in metres
// like the current one.
double PreviousX(const Body& b) { return b.object->m_previousX / b.scale; }
double PreviousY(const Body& b) { return b.object->m_previousY / b.scale; }

bool GV_CollisionPoints(CInstance* self, int32_t, ScriptValue* out) {
    Body body;
    // The world is asked for although no scale is used: success guarantees that the room and its
    // world exist, and the next statement dereferences both.
    if (!FindBody(self, true, body)) return false;
    return Variable_PutReal(out, Room_Current()->physicsWorld->GetContactPointCount(self));
}

// Contact point or normal [i] of the current collision; nothing for an index that is not one.
template <bool (CPhysicsWorld::*Contact)(const CInstance*, int32_t, float&, float&) const, bool Y>
bool GV_Contact(CInstance* self, int32_t index, ScriptValue* out) {
    Body body;
    float x = 0, y = 0;
    // The body and world test must come first, since the contact lookup goes through the room's
    // world. The numbers are passed on as the world gives them, without dividing by the scale
    // here.
    if (!FindBody(self, true, body) || !(Room_Current()->physicsWorld->*Contact)(self, index, x, y)) return false;
    return Variable_PutReal(out, Y ? y : x);
}

// World covers both directions, so it must be true if either the read or the write uses the scale
// or the rate.
template <bool World, double (*Read)(const Body&), void (*Write)(const Body&, double)>
constexpr VariableRow Settable(const char* name) {
    return {name, GV_Body<World, Read>, SV_Body<World, Write>};
}
template <bool World, double (*Read)(const Body&)>
constexpr VariableRow Fixed(const char* name) {
    return {name, GV_Body<World, Read>, nullptr};
}

// These rows take the ids between webgl_enabled and layer, in this order, so inserting one shifts
// layer and the global list.
const VariableRow kPhysics[] = {
    Settable<false, Rotation, SetRotation>("phy_rotation"),
    Settable<true, PositionX, SetPositionX>("phy_position_x"),
    Settable<true, PositionY, SetPositionY>("phy_position_y"),
    Settable<false, AngularVelocity, SetAngularVelocity>("phy_angular_velocity"),
    Settable<true, VelocityX, SetVelocityX>("phy_linear_velocity_x"),
    Settable<true, VelocityY, SetVelocityY>("phy_linear_velocity_y"),
    Settable<true, SpeedX, SetSpeedX>("phy_speed_x"),
    Settable<true, SpeedY, SetSpeedY>("phy_speed_y"),
    Settable<false, AngularDamping, SetAngularDamping>("phy_angular_damping"),
    Settable<false, LinearDamping, SetLinearDamping>("phy_linear_damping"),
    Settable<false, Bullet, SetBullet>("phy_bullet"),
    Settable<false, FixedRotation, SetFixedRotation>("phy_fixed_rotation"),
    Settable<false, Active, SetActive>("phy_active"),
    Fixed<false, Mass>("phy_mass"),
    Fixed<false, Inertia>("phy_inertia"),
    Fixed<true, CentreX>("phy_com_x"),
    Fixed<true, CentreY>("phy_com_y"),
    Fixed<true, Speed>("phy_speed"),
    Fixed<false, Dynamic>("phy_dynamic"),
    Fixed<false, Kinematic>("phy_kinematic"),
    Fixed<false, Sleeping>("phy_sleeping"),
    Fixed<true, PreviousX>("phy_position_xprevious"),
    Fixed<true, PreviousY>("phy_position_yprevious"),
    {"phy_collision_points", GV_CollisionPoints, nullptr},
    {"phy_collision_x", GV_Contact<&CPhysicsWorld::GetContactPoint, false>, nullptr},
    {"phy_collision_y", GV_Contact<&CPhysicsWorld::GetContactPoint, true>, nullptr},
    {"phy_col_normal_x", GV_Contact<&CPhysicsWorld::GetContactNormal, false>, nullptr},
    {"phy_col_normal_y", GV_Contact<&CPhysicsWorld::GetContactNormal, true>, nullptr},
};
}  // namespace

// Must run while the registry's needs-instance mode is on, because each getter and setter here
// reads through the instance.
void Variable_RegisterInstancePhysics() { Variable_AddRows(kPhysics); }
