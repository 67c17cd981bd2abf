// The particle builtins: single particles, groups made from the world's template, region
// deletion, data into buffers, drawing, and the system's settings. Without a world each reports
// its own "...() The current room does not have a physics world representation" and returns its
// default.
#include <cmath>
#include <string>

#include "core/Code_Builtins.h"
#include "core/Math_Trig.h"
#include "core/Value_Convert.h"
#include "data/Buffer_Table.h"
#include "data/DS_Pool.h"
#include "data/DS_List.h"
#include "physics/Function_Physics.h"
#include "physics/Physics_Services.h"

namespace {

// The world, or null after "<name>() The current room does not have a physics world
// representation".
CPhysicsWorld* World(const char* name) {
    CPhysicsWorld* world = PhysicsFn_World();
    // Only the failing path builds the message, so callers just test for null and return.
    if (!world) PhysicsFn_Report((std::string(name) + "() " + PHYSICS_NO_WORLD).c_str());
    return world;
}

// The default first, so that it stands when the world is missing.
CPhysicsWorld* World(ScriptValue& result, double fallback, const char* name) {
    // Builtins that go on to compute an answer overwrite this default; those that return early
    // leave it as the script's result.
    Result_SetReal(result, fallback);
    return World(name);
}

float F(ScriptValue* args, int32_t i) { return Arg_GetFloat(args, i); }
int32_t I(ScriptValue* args, int32_t i) { return Arg_GetInt32(args, i); }
// Flags words are read unsigned, so bit 31 is an ordinary flag and not a sign.
uint32_t U(ScriptValue* args, int32_t i) { return Arg_GetUInt32(args, i); }
// Inverse of m_pixelToMetre, divided in double and rounded once to float. At 0.5 metres per pixel
// the factor is 2, so 3 metres read back as 6 pixels. The scale must not be 0, which
// F_PhysicsWorldCreate refuses.
float ToPixels(const CPhysicsWorld& world) { return float(1.0 / double(world.m_pixelToMetre)); }

// A script colour and alpha as the particle's r, g, b, a bytes.
void Colour(int32_t colour, float alpha, uint8_t out[4]) {
    // Red sits in the lowest byte: 0xFF8040 gives r 64, g 128 and b 255.
    out[0] = uint8_t(colour & 0xFF);
    out[1] = uint8_t((colour >> 8) & 0xFF);
    out[2] = uint8_t((colour >> 16) & 0xFF);
    // Alpha is meant to run from 0 to 1, which maps to 0 to 255. It is masked and not clamped, so
    // 2 gives 510, whose low byte is 254.
    out[3] = uint8_t(Value_RealToInt32(double(alpha * 255.0f)) & 0xFF);
}

// Callers look the buffer up only once they have a world, so a script sees at most one of the two
// messages.
IBuffer* Buffer(int32_t id) {
    IBuffer* buffer = Buffer_Get(id);
    if (!buffer) PhysicsFn_Report("Illegal Buffer Index");
    return buffer;
}

// The system and the template are both members of the world, so these references live exactly as
// long as it does.
PhysicsParticleSystem& System(CPhysicsWorld& world) { return world.m_particles; }
PhysicsParticleGroupTemplate& Template(CPhysicsWorld& world) { return world.m_particleGroupTemplate; }

// ---- particles ----

PHYSICS_FN(Create) {
    CPhysicsWorld* world = World(result, -1, "physics_particle_create");
    if (!world) return;
    // Arguments 1 to 4 form two vectors in pixels, and both are scaled. At 0.5 metres per pixel,
    // (50, 20) arrives as (25, 10).
    const float s = world->m_pixelToMetre;
    uint8_t colour[4];
    Colour(I(args, 5), F(args, 6), colour);
    Result_SetReal(result, System(*world).CreateParticle(U(args, 0), b2Vec2(F(args, 1) * s, F(args, 2) * s),
                                                         b2Vec2(F(args, 3) * s, F(args, 4) * s), colour, I(args, 7)));
}

PHYSICS_FN(Delete) {
    if (CPhysicsWorld* world = World("physics_particle_delete")) System(*world).DestroyParticle(I(args, 0));
}

PHYSICS_FN(DeleteRegionCircle) {
    CPhysicsWorld* world = World("physics_particle_delete_region_circle");
    if (!world) return;
    // Centre and radius take the same factor, so the circle keeps its shape when it moves into the
    // metres of the simulation.
    const float s = world->m_pixelToMetre;
    System(*world).DestroyInCircle(b2Vec2(F(args, 0) * s, F(args, 1) * s), F(args, 2) * s);
}

PHYSICS_FN(DeleteRegionBox) {
    CPhysicsWorld* world = World("physics_particle_delete_region_box");
    if (!world) return;
    const float s = world->m_pixelToMetre;
    System(*world).DestroyInBox(b2Vec2(F(args, 0) * s, F(args, 1) * s), F(args, 2) * s, F(args, 3) * s);
}

PHYSICS_FN(DeleteRegionPoly) {
    CPhysicsWorld* world = World("physics_particle_delete_region_poly");
    if (!world) return;
    // The list is looked up after the world, so without a world the list is not reported. It is
    // only read here and stays the script's own.
    CDS_List* list = g_DS.lists.Get(I(args, 0));
    if (!list) {
        PhysicsFn_Report(DS_MISSING);
        return;
    }
    const float s = world->m_pixelToMetre;
    std::vector<b2Vec2> points;
    // The list holds x and y in turn. Testing i + 1 drops an odd last number: five items give two
    // points, and the fifth is ignored.
    for (int32_t i = 0; i + 1 < list->Size(); i += 2)
        points.emplace_back(Value_RealToFloat(list->GetItem(i)->AsReal()) * s,
                            Value_RealToFloat(list->GetItem(i + 1)->AsReal()) * s);
    // A list with fewer than two items yields no point, and then no deletion is asked for. One or
    // two points are still passed on.
    if (!points.empty()) System(*world).DestroyInPolygon(points);
}

constexpr const char* kGroupDelete = "physics_particle_group_delete";

PHYSICS_FN(SetFlags) {
    if (CPhysicsWorld* world = World(kGroupDelete)) System(*world).SetFlags(I(args, 0), U(args, 1));
}

PHYSICS_FN(SetCategoryFlags) {
    if (CPhysicsWorld* world = World(kGroupDelete)) System(*world).SetCategoryFlags(I(args, 0), U(args, 1));
}

PHYSICS_FN(Draw) {
    // Drawing goes through the world and not through the particle system, and the arguments are
    // handed on without any scaling.
    if (CPhysicsWorld* world = World("physics_particles_draw"))
        world->DrawParticles(U(args, 0), I(args, 1), I(args, 2), I(args, 3));
}

PHYSICS_FN(DrawExt) {
    // The first four arguments are the same as for Draw; the rest follow in script order, also
    // unscaled.
    if (CPhysicsWorld* world = World("physics_particles_draw"))
        world->DrawParticlesExt(U(args, 0), I(args, 1), I(args, 2), I(args, 3), F(args, 4), F(args, 5), F(args, 6),
                                I(args, 7), F(args, 8));
}

PHYSICS_FN(Count) {
    // -1 means that there is no world, which a script can tell apart from 0, a world without
    // particles.
    if (CPhysicsWorld* world = World(result, -1, "physics_particle_count")) Result_SetReal(result, System(*world).Count());
}

PHYSICS_FN(GetData) {
    CPhysicsWorld* world = World(result, -1, "physics_particle_data");
    IBuffer* buffer = world ? Buffer(I(args, 0)) : nullptr;
    // The last two arguments are a range whose end is one past the last particle, so 0 to Count()
    // covers the whole system.
    if (buffer) world->WriteParticleData(*buffer, U(args, 1), 0, System(*world).Count());
}

PHYSICS_FN(GetDataParticle) {
    CPhysicsWorld* world = World(result, -1, "physics_particle_get_data_particle");
    IBuffer* buffer = world ? Buffer(I(args, 1)) : nullptr;
    const int32_t index = I(args, 0);
    // A single particle is a range of length one: index 4 asks for 4 to 5. INT32_MAX is refused
    // because index + 1 would overflow a signed integer.
    if (buffer && index < INT32_MAX) world->WriteParticleData(*buffer, U(args, 2), index, index + 1);
}

// ---- the group template ----

PHYSICS_FN(GroupBegin) {
    // Starts the sequence that builds a group: begin sets the general fields, then circle, box or
    // polygon picks the shape, add_point extends a polygon, and end creates the group. Shape,
    // sizes and vertices are not reset here, so those of the previous group stand until a shape
    // builtin replaces them.
    CPhysicsWorld* world = World("physics_particle_group_begin");
    if (!world) return;
    const float s = world->m_pixelToMetre;
    // This is the world's own template and not a copy; what is written here waits in the world for
    // the later calls of the sequence.
    PhysicsParticleGroupTemplate& t = Template(*world);
    t.particleFlags = U(args, 0);
    t.groupFlags = U(args, 1);
    t.position.Set(F(args, 2) * s, F(args, 3) * s);
    // Besides going from degrees to radians, the angle changes sign: 90 becomes about -1.5708.
    t.angle = -Math_DegToRadStepwise(F(args, 4));
    t.linearVelocity.Set(F(args, 5) * s, F(args, 6) * s);
    t.angularVelocity = Math_DegToRadStepwise(F(args, 7));
    Colour(I(args, 8), F(args, 9), t.colour);
    t.strength = F(args, 10);
    // No script argument controls this, so each begin switches it on.
    t.destroyAutomatically = true;
    t.userData = I(args, 11);
}

PHYSICS_FN(GroupCircle) {
    CPhysicsWorld* world = World("physics_particle_group_circle");
    if (!world) return;
    // The template holds one shape at a time, so the last shape builtin before group_end decides.
    Template(*world).shape = PhysicsParticleShape::Circle;
    // The sign is dropped, so -16 pixels at 0.5 metres per pixel give the same radius of 8 metres
    // as 16 do.
    Template(*world).radius = std::fabs(F(args, 0) * world->m_pixelToMetre);
}

PHYSICS_FN(GroupBox) {
    CPhysicsWorld* world = World("physics_particle_group_box");
    if (!world) return;
    // An extent of 0 counts as one pixel, so that the box does not collapse into a line: at 0.5
    // metres per pixel it becomes 0.5 metres. Negative extents keep their sign.
    auto extent = [&](int32_t i) { return (F(args, i) == 0 ? 1.0f : F(args, i)) * world->m_pixelToMetre; };
    Template(*world).shape = PhysicsParticleShape::Box;
    // The arguments are half extents already and are not halved: 20 pixels make a box 40 pixels
    // wide.
    Template(*world).halfWidth = extent(0);
    Template(*world).halfHeight = extent(1);
}

PHYSICS_FN(GroupPolygon) {
    CPhysicsWorld* world = World("physics_particle_group_polygon");
    if (!world) return;
    Template(*world).shape = PhysicsParticleShape::Polygon;
    // Points left from an earlier polygon must go; otherwise new ones would be appended to them
    // and reach the limit of 8 too soon.
    Template(*world).vertices.clear();
}

PHYSICS_FN(GroupAddPoint) {
    CPhysicsWorld* world = World("physics_particle_group_add_point");
    if (!world) return;
    PhysicsParticleGroupTemplate& t = Template(*world);
    const float s = world->m_pixelToMetre;
    // Points count only after group_polygon has chosen the shape. For another shape, and from the
    // ninth point on, the call does nothing and reports nothing.
    if (t.shape == PhysicsParticleShape::Polygon && t.vertices.size() < 8)
        t.vertices.emplace_back(F(args, 0) * s, F(args, 1) * s);
}

PHYSICS_FN(GroupEnd) {
    // Nothing here resets the template, so begin has to be called again to give the next group its
    // own general settings.
    if (CPhysicsWorld* world = World(result, -1, "physics_particle_group_end"))
        Result_SetReal(result, System(*world).CreateGroup(Template(*world)));
}

// ---- groups ----

PHYSICS_FN(GroupJoin) {
    if (CPhysicsWorld* world = World("physics_particle_group_join")) System(*world).JoinGroups(I(args, 0), I(args, 1));
}

PHYSICS_FN(GroupDelete) {
    if (CPhysicsWorld* world = World(kGroupDelete)) System(*world).DestroyGroup(I(args, 0));
}

PHYSICS_FN(GroupCount) {
    CPhysicsWorld* world = World(result, -1, "physics_particle_group_count");
    if (!world) return;
    // A number without a group gives 0, the same answer as a group with no particles; only a
    // missing world gives -1.
    const PhysicsParticleGroup* group = System(*world).Group(I(args, 0));
    Result_SetReal(result, group ? group->count : 0);
}

PHYSICS_FN(GroupGetData) {
    CPhysicsWorld* world = World(result, -1, "physics_particle_group_get_data");
    IBuffer* buffer = world ? Buffer(I(args, 1)) : nullptr;
    // Each lookup depends on the one before it: world, buffer, group. If the group is missing,
    // nothing is written and nothing is reported here.
    const PhysicsParticleGroup* group = buffer ? System(*world).Group(I(args, 0)) : nullptr;
    // The particles of a group lie in one unbroken run, so two numbers describe it: first 10 and
    // count 5 give the range 10 to 15.
    if (group) world->WriteParticleData(*buffer, U(args, 2), group->first, group->first + group->count);
}

// A group's value: -1 without world, 0 for a number without group.
// Doubles, so that a flags word keeps all its 32 bits.
template <const char* kName, double (*Read)(const PhysicsParticleSystem&, const PhysicsParticleGroup&, float toPixels)>
PHYSICS_FN(GroupValue) {
    // The shared body of the group getters; Read picks the value. Each reader is given the pixel
    // factor, and those whose value is not a length leave it unnamed.
    CPhysicsWorld* world = World(result, -1, kName);
    if (!world) return;
    const PhysicsParticleGroup* group = System(*world).Group(I(args, 0));
    Result_SetReal(result, group ? Read(System(*world), *group, ToPixels(*world)) : 0);
}

// Mass and inertia stay in the simulation's units. Centre and velocity are turned into pixels by
// the factor k, so 3 metres at k = 2 read as 6.
double Mass(const PhysicsParticleSystem& s, const PhysicsParticleGroup& g, float) { return s.Motion(g).mass; }
double Inertia(const PhysicsParticleSystem& s, const PhysicsParticleGroup& g, float) { return s.Motion(g).inertia; }
double CentreX(const PhysicsParticleSystem& s, const PhysicsParticleGroup& g, float k) { return s.Motion(g).centre.x * k; }
double CentreY(const PhysicsParticleSystem& s, const PhysicsParticleGroup& g, float k) { return s.Motion(g).centre.y * k; }
double VelX(const PhysicsParticleSystem& s, const PhysicsParticleGroup& g, float k) { return s.Motion(g).velocity.x * k; }
double VelY(const PhysicsParticleSystem& s, const PhysicsParticleGroup& g, float k) { return s.Motion(g).velocity.y * k; }
// The simulation works in radians, so about 3.1416 is returned as about 180 degrees.
double AngVel(const PhysicsParticleSystem& s, const PhysicsParticleGroup& g, float) {
    return Math_RadToDegStepwise(s.Motion(g).angularVelocity);
}
// This is the origin of the group's transform, not its centre of mass, so it can differ from
// CentreX and CentreY.
double X(const PhysicsParticleSystem&, const PhysicsParticleGroup& g, float k) { return g.transform.p.x * k; }
double Y(const PhysicsParticleSystem&, const PhysicsParticleGroup& g, float k) { return g.transform.p.y * k; }
double Angle(const PhysicsParticleSystem&, const PhysicsParticleGroup& g, float) {
    // GetAngle works the angle out from sine and cosine, so full turns are lost: a rotation of 270
    // degrees reads as about -90.
    return Math_RadToDegStepwise(g.transform.q.GetAngle());
}
double Flags(const PhysicsParticleSystem&, const PhysicsParticleGroup& g, float) { return g.flags; }

// These are named arrays because a pointer used as a template argument cannot point at a string
// literal; it needs an object with static storage.
constexpr char kMass[] = "physics_particle_group_get_mass";
constexpr char kInertia[] = "physics_particle_group_get_inertia";
constexpr char kCentreX[] = "physics_particle_group_get_centre_x";
constexpr char kCentreY[] = "physics_particle_group_get_centre_y";
constexpr char kVelX[] = "physics_particle_group_get_vel_x";
constexpr char kVelY[] = "physics_particle_group_get_vel_y";
constexpr char kGetX[] = "physics_particle_group_get_x";
constexpr char kGetY[] = "physics_particle_group_get_y";
constexpr char kAngle[] = "physics_particle_group_get_angle";
constexpr char kCreate[] = "physics_particle_create";

PHYSICS_FN(SetGroupFlags) {
    if (CPhysicsWorld* world = World(kGroupDelete)) System(*world).SetGroupFlags(I(args, 0), U(args, 1));
}

// ---- the system's settings ----

template <const char* kName, double (*Read)(const CPhysicsWorld&)>
PHYSICS_FN(SystemValue) {
    // Read is given the world and not just its particle system, because Radius also needs the
    // world's scale.
    if (CPhysicsWorld* world = World(result, -1, kName)) Result_SetReal(result, Read(*world));
}

double MaxCount(const CPhysicsWorld& w) { return w.m_particles.m_maxCount; }
// The radius is kept in metres. SetRadius multiplies by the scale and this multiplies by its
// inverse, so a script gets back the pixels it set, up to rounding.
double Radius(const CPhysicsWorld& w) { return w.m_particles.Radius() * ToPixels(w); }
double Density(const CPhysicsWorld& w) { return w.m_particles.Density(); }
double Damping(const CPhysicsWorld& w) { return w.m_particles.Damping(); }
double GravityScale(const CPhysicsWorld& w) { return w.m_particles.GravityScale(); }

constexpr char kMaxCount[] = "physics_particle_max_count";
constexpr char kRadius[] = "physics_particle_radius";
constexpr char kDensity[] = "physics_particle_density";
constexpr char kDamping[] = "physics_particle_damping";
constexpr char kGravityScale[] = "physics_particle_gravity_scale";

PHYSICS_FN(SetMaxCount) {
    // This only stores the limit; nothing here removes particles that already exceed it.
    if (CPhysicsWorld* world = World("physics_particle_set_max_count")) System(*world).m_maxCount = I(args, 0);
}

PHYSICS_FN(SetRadius) {
    if (CPhysicsWorld* world = World("physics_particle_set_radius"))
        System(*world).SetRadius(F(args, 0) * world->m_pixelToMetre);
}

PHYSICS_FN(SetDensity) {
    // Density goes on as given, without pixel conversion, as do damping and gravity scale below.
    if (CPhysicsWorld* world = World("physics_particle_set_radius")) System(*world).SetDensity(F(args, 0));
}

PHYSICS_FN(SetDamping) {
    if (CPhysicsWorld* world = World("physics_particle_set_damping")) System(*world).SetDamping(F(args, 0));
}

PHYSICS_FN(SetGravityScale) {
    if (CPhysicsWorld* world = World("physics_particle_set_gravity_scale")) System(*world).SetGravityScale(F(args, 0));
}

// Four group builtins take one argument more than they read.
const BuiltinRegistration kParticleFunctions[] = {
    {"physics_particle_create", Create, 8, 1},
    {"physics_particle_delete", Delete, 1, 1},
    {"physics_particle_delete_region_circle", DeleteRegionCircle, 3, 0},
    {"physics_particle_delete_region_box", DeleteRegionBox, 4, 0},
    {"physics_particle_delete_region_poly", DeleteRegionPoly, 1, 0},
    {"physics_particle_set_flags", SetFlags, 2, 0},
    {"physics_particle_set_category_flags", SetCategoryFlags, 2, 0},
    {"physics_particle_draw", Draw, 4, 1},
    {"physics_particle_draw_ext", DrawExt, 9, 1},
    {"physics_particle_count", Count, 0, 1},
    {"physics_particle_get_data", GetData, 2, 1},
    {"physics_particle_get_data_particle", GetDataParticle, 3, 1},
    {"physics_particle_group_begin", GroupBegin, 12, 1},
    {"physics_particle_group_circle", GroupCircle, 2, 1, Takes(1, 2)},
    {"physics_particle_group_box", GroupBox, 3, 1, Takes(2, 3)},
    {"physics_particle_group_polygon", GroupPolygon, 1, 1, Takes(0, 1)},
    {"physics_particle_group_add_point", GroupAddPoint, 3, 1, Takes(2, 3)},
    {"physics_particle_group_end", GroupEnd, 0, 1},
    {"physics_particle_group_join", GroupJoin, 2, 1},
    {"physics_particle_group_delete", GroupDelete, 1, 1},
    {"physics_particle_group_count", GroupCount, 1, 1},
    {"physics_particle_group_get_data", GroupGetData, 3, 1},
    {"physics_particle_group_get_mass", GroupValue<kMass, Mass>, 1, 0},
    {"physics_particle_group_get_inertia", GroupValue<kInertia, Inertia>, 1, 0},
    {"physics_particle_group_get_centre_x", GroupValue<kCentreX, CentreX>, 1, 0},
    {"physics_particle_group_get_centre_y", GroupValue<kCentreY, CentreY>, 1, 0},
    {"physics_particle_group_get_vel_x", GroupValue<kVelX, VelX>, 1, 0},
    {"physics_particle_group_get_vel_y", GroupValue<kVelY, VelY>, 1, 0},
    {"physics_particle_group_get_ang_vel", GroupValue<kGetX, AngVel>, 1, 0},
    {"physics_particle_group_get_x", GroupValue<kGetX, X>, 1, 0},
    {"physics_particle_group_get_y", GroupValue<kGetY, Y>, 1, 0},
    {"physics_particle_group_get_angle", GroupValue<kAngle, Angle>, 1, 0},
    {"physics_particle_set_group_flags", SetGroupFlags, 2, 0},
    {"physics_particle_get_group_flags", GroupValue<kCreate, Flags>, 1, 0},
    {"physics_particle_get_max_count", SystemValue<kMaxCount, MaxCount>, 0, 0},
    {"physics_particle_get_radius", SystemValue<kRadius, Radius>, 0, 0},
    {"physics_particle_get_density", SystemValue<kDensity, Density>, 0, 0},
    {"physics_particle_get_damping", SystemValue<kDamping, Damping>, 0, 0},
    {"physics_particle_get_gravity_scale", SystemValue<kGravityScale, GravityScale>, 0, 0},
    {"physics_particle_set_max_count", SetMaxCount, 1, 0},
    {"physics_particle_set_radius", SetRadius, 1, 0},
    {"physics_particle_set_density", SetDensity, 1, 0},
    {"physics_particle_set_damping", SetDamping, 1, 0},
    {"physics_particle_set_gravity_scale", SetGravityScale, 1, 0},
};

}  // namespace

// The builtins above have internal linkage and are reached through this table. It has static
// storage, so the span stays valid, and its length follows the array: a new builtin needs only its
// own row.
std::span<const BuiltinRegistration> PhysicsFn_ParticleFunctions() { return kParticleFunctions; }
