/*
 * Keeps a program-wide table that ties each script-visible joint id to a library joint, and reads
 * or writes that joint's values by field number. PhysicsJoint_Register creates the library joint
 * and files its record; later calls reach the record by id or by library pointer, and
 * PhysicsJoint_Delete takes both away. The value methods recover the concrete joint class from the
 * kind stored in the record. Spring settings take a longer path: SetValue stores them in the
 * record, then ApplySpring converts them and writes the result to the library joint.
 */
#include "physics/Physics_Joint.h"

#include <map>
#include <memory>
#include <vector>

#include "core/Math_Trig.h"
#include "physics/Physics_Checks.h"
#include "physics/Physics_World.h"

namespace {

// Each record sits in its own allocation, so a pointer from PhysicsJoint_Register or
// PhysicsJoint_Find stays good while other joints come and go, until that record itself is erased.
std::map<int32_t, std::unique_ptr<CPhysicsJoint>> g_joints;
int32_t g_lastId = 0;

// The static_cast has no run-time check, so the recorded kind is its only guard. Rope and distance
// joints share one library class and are told apart here by kind alone. A record without a library
// joint also gives null, so callers test one pointer for both conditions.
template <typename Joint>
Joint* As(const CPhysicsJoint& record, PhysicsJointKind kind) {
    return record.m_kind == kind && record.m_joint ? static_cast<Joint*>(record.m_joint) : nullptr;
}

bool HasMotor(PhysicsJointKind kind) {
    return kind == PHYSICS_JOINT_REVOLUTE || kind == PHYSICS_JOINT_PRISMATIC || kind == PHYSICS_JOINT_WHEEL;
}

// Rope is left out although it is a library distance joint: it keeps zero stiffness, and its
// frequency and damping ratio read as 0.
bool HasSpring(PhysicsJointKind kind) {
    return kind == PHYSICS_JOINT_DISTANCE || kind == PHYSICS_JOINT_WHEEL || kind == PHYSICS_JOINT_WELD;
}

// The library does not simulate sleeping bodies, so both are woken before a motor changes. This
// happens even when the new setting equals the old one.
void WakeBoth(b2Joint* joint) {
    joint->GetBodyA()->SetAwake(true);
    joint->GetBodyB()->SetAwake(true);
}

// Gear joints that hang on the joint.
std::vector<int32_t> GearsOn(const b2Joint* joint) {
    // Ids are collected instead of deleting inside the loop, because the caller's deletions erase
    // entries from the very map being walked.
    std::vector<int32_t> gears;
    for (const auto& [id, record] : g_joints) {
        auto* gear = As<b2GearJoint>(*record, PHYSICS_JOINT_GEAR);
        if (gear && (gear->GetJoint1() == joint || gear->GetJoint2() == joint)) gears.push_back(id);
    }
    return gears;
}

float Radians(float degrees) { return Math_DegToRadStepwise(degrees); }
float Degrees(float radians) { return Math_RadToDegStepwise(radians); }

}  // namespace

// ---- the table ----

CPhysicsJoint* PhysicsJoint_Register(CPhysicsWorld* world, const b2JointDef& definition, PhysicsJointKind kind,
                                     float frequency, float dampingRatio) {
    // The library stops the program on a joint of a body with itself.
    if (definition.bodyA == definition.bodyB) {
        // Refused before an id is taken, so the counter does not move; the creators turn this null
        // into -1.
        Physics_Refuse("Physics: a joint needs the bodies of two different instances");
        return nullptr;
    }
    auto record = std::make_unique<CPhysicsJoint>();
    record->m_world = world;
    record->m_joint = PhysicsAdapter_CreateJoint(&world->World(), definition);
    // An id is given even when the library returned no joint. Such a record can be found and
    // deleted, but GetValue gives 0 and SetValue changes nothing.
    record->m_id = ++g_lastId;
    record->m_kind = kind;
    record->m_frequency = frequency;
    record->m_dampingRatio = dampingRatio;
    // Taken before the move below, which leaves the local pointer empty.
    CPhysicsJoint* filed = record.get();
    g_joints[filed->m_id] = std::move(record);
    // The wheel and weld creators leave stiffness and damping out of their definitions; this call
    // fills them in. It must follow the assignments above, since ApplySpring reads the damping
    // ratio from the record as well as the frequency.
    if (HasSpring(kind)) filed->SetValue(PHYSICS_JOINT_FREQUENCY, frequency);
    return filed;
}

CPhysicsJoint* PhysicsJoint_Find(int32_t id) {
    auto found = g_joints.find(id);
    return found == g_joints.end() ? nullptr : found->second.get();
}

// Searches the whole table, as the map is keyed by id. The argument must not be null, because
// records without a library joint hold null too.
CPhysicsJoint* PhysicsJoint_FindByB2Joint(const b2Joint* joint) {
    for (const auto& [id, record] : g_joints)
        if (record->m_joint == joint) return record.get();
    return nullptr;
}

bool PhysicsJoint_Delete(CPhysicsWorld* world, int32_t id) {
    auto found = g_joints.find(id);
    if (found == g_joints.end()) return false;
    // A record whose library joint is already gone skips this block, but is still erased and still
    // counts as deleted.
    if (b2Joint* joint = found->second->m_joint) {
        // The recursion ends after one level: CreateGearJoint accepts only revolute and prismatic
        // joints, so no gear hangs on a gear.
        for (int32_t gear : GearsOn(joint)) PhysicsJoint_Delete(world, gear);
        // Its own world: a record of another room's world is never handed to this one.
        PhysicsAdapter_DestroyJoint(&found->second->m_world->World(), joint);
    }
    g_joints.erase(id);
    return true;
}

void PhysicsJoint_DeleteAttached(b2Body* body) {
    // The ids are copied out first, because destroying a joint unlinks its edge from the list
    // being walked.
    std::vector<int32_t> ids;
    for (b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next)
        if (const CPhysicsJoint* record = PhysicsJoint_FindByB2Joint(edge->joint)) ids.push_back(record->m_id);
    // A gear deleted with an earlier joint is simply no longer there.
    for (int32_t id : ids)
        if (CPhysicsJoint* record = PhysicsJoint_Find(id)) PhysicsJoint_Delete(record->m_world, id);
}

void PhysicsJoint_ForgetWorld(const CPhysicsWorld* world) {
    std::erase_if(g_joints, [world](const auto& entry) { return entry.second->m_world == world; });
}

// The record stays in the table, so its id can still be found and deleted, but its values read as
// 0.
void PhysicsJoint_Forget(const b2Joint* joint) {
    if (CPhysicsJoint* record = PhysicsJoint_FindByB2Joint(joint)) record->m_joint = nullptr;
}

// Frees the records only; no library joint is destroyed here.
void PhysicsJoint_DeleteAll() { g_joints.clear(); }

// ---- values ----

float CPhysicsJoint::InverseStep() const { return 1.0f / float(m_world->m_updateSpeed); }

void CPhysicsJoint::EnableMotor(bool on) {
    // Tested before the waking, so a joint without a motor leaves its bodies asleep.
    if (!m_joint || !HasMotor(m_kind)) return;
    WakeBoth(m_joint);
    if (auto* j = As<b2RevoluteJoint>(*this, PHYSICS_JOINT_REVOLUTE)) j->EnableMotor(on);
    if (auto* j = As<b2PrismaticJoint>(*this, PHYSICS_JOINT_PRISMATIC)) j->EnableMotor(on);
    if (auto* j = As<b2WheelJoint>(*this, PHYSICS_JOINT_WHEEL)) j->EnableMotor(on);
}

float CPhysicsJoint::GetValue(int32_t field) const {
    if (!m_joint) return 0;
    // The inverse of the world's metres per pixel: at a scale of 0.5, an anchor 3 metres along
    // reads as 6 pixels.
    const float toPixels = float(1.0 / double(m_world->m_pixelToMetre));
    // A record has one kind, so at most one of these pointers is set; each case below falls back
    // to 0 when the pointers it needs are null.
    auto* revolute = As<b2RevoluteJoint>(*this, PHYSICS_JOINT_REVOLUTE);
    auto* prismatic = As<b2PrismaticJoint>(*this, PHYSICS_JOINT_PRISMATIC);
    auto* wheel = As<b2WheelJoint>(*this, PHYSICS_JOINT_WHEEL);
    auto* distance = As<b2DistanceJoint>(*this, PHYSICS_JOINT_DISTANCE);
    auto* rope = As<b2DistanceJoint>(*this, PHYSICS_JOINT_ROPE);
    auto* pulley = As<b2PulleyJoint>(*this, PHYSICS_JOINT_PULLEY);
    auto* weld = As<b2WeldJoint>(*this, PHYSICS_JOINT_WELD);
    auto* friction = As<b2FrictionJoint>(*this, PHYSICS_JOINT_FRICTION);
    switch (field) {
        case PHYSICS_JOINT_ANCHOR_1_X: return m_joint->GetAnchorA().x * toPixels;
        case PHYSICS_JOINT_ANCHOR_1_Y: return m_joint->GetAnchorA().y * toPixels;
        case PHYSICS_JOINT_ANCHOR_2_X: return m_joint->GetAnchorB().x * toPixels;
        case PHYSICS_JOINT_ANCHOR_2_Y: return m_joint->GetAnchorB().y * toPixels;
        case PHYSICS_JOINT_REACTION_FORCE_X: return m_joint->GetReactionForce(InverseStep()).x;
        case PHYSICS_JOINT_REACTION_FORCE_Y: return m_joint->GetReactionForce(InverseStep()).y;
        case PHYSICS_JOINT_REACTION_TORQUE: return m_joint->GetReactionTorque(InverseStep());
        case PHYSICS_JOINT_MOTOR_SPEED:
            return revolute ? revolute->GetMotorSpeed() : prismatic ? prismatic->GetMotorSpeed() : wheel ? wheel->GetMotorSpeed() : 0;
        // In radians, unlike the two limits, which are turned into degrees. A weld gives the
        // reference angle it was created with, not the bodies' present angle.
        case PHYSICS_JOINT_ANGLE: return revolute ? revolute->GetJointAngle() : weld ? weld->GetReferenceAngle() : 0;
        case PHYSICS_JOINT_MOTOR_TORQUE:
            return revolute ? revolute->GetMotorTorque(InverseStep()) : wheel ? wheel->GetMotorTorque(InverseStep()) : 0;
        case PHYSICS_JOINT_MAX_MOTOR_TORQUE:
            return revolute ? revolute->GetMaxMotorTorque() : wheel ? wheel->GetMaxMotorTorque() : 0;
        case PHYSICS_JOINT_TRANSLATION:
            return (prismatic ? prismatic->GetJointTranslation() : wheel ? wheel->GetJointTranslation() : 0) * toPixels;
        // Not scaled to pixels, unlike the translation above: the speed stays in metres per
        // second.
        case PHYSICS_JOINT_SPEED: return prismatic ? prismatic->GetJointSpeed() : wheel ? wheel->GetJointLinearSpeed() : 0;
        case PHYSICS_JOINT_MOTOR_FORCE: return prismatic ? prismatic->GetMotorForce(InverseStep()) : 0;
        case PHYSICS_JOINT_MAX_MOTOR_FORCE: return prismatic ? prismatic->GetMaxMotorForce() : 0;
        case PHYSICS_JOINT_LENGTH_1: return (distance ? distance->GetLength() : pulley ? pulley->GetLengthA() : 0) * toPixels;
        case PHYSICS_JOINT_LENGTH_2: return pulley ? pulley->GetLengthB() * toPixels : 0;
        case PHYSICS_JOINT_DAMPING_RATIO: return HasSpring(m_kind) ? m_dampingRatio : 0;
        case PHYSICS_JOINT_FREQUENCY: return HasSpring(m_kind) ? m_frequency : 0;
        case PHYSICS_JOINT_LOWER_ANGLE: return revolute ? Degrees(revolute->GetLowerLimit()) : 0;
        case PHYSICS_JOINT_UPPER_ANGLE: return revolute ? Degrees(revolute->GetUpperLimit()) : 0;
        case PHYSICS_JOINT_LIMIT: return revolute && revolute->IsLimitEnabled() ? 1 : 0;
        case PHYSICS_JOINT_MAX_LENGTH: return rope ? rope->GetMaxLength() * toPixels : 0;
        case PHYSICS_JOINT_MAX_TORQUE: return friction ? friction->GetMaxTorque() : 0;
        case PHYSICS_JOINT_MAX_FORCE: return friction ? friction->GetMaxForce() : 0;
        default: return 0;
    }
}

// Needs a library joint, which SetValue has checked. The results depend on the two bodies' masses
// or inertias at the time of the call. For example, two bodies of mass 2 act as a mass of 1, so 1
// Hz gives a stiffness of about 39.5.
void CPhysicsJoint::ApplySpring() {
    float stiffness = 0, damping = 0;
    const b2Body* a = m_joint->GetBodyA();
    const b2Body* b = m_joint->GetBodyB();
    if (auto* j = As<b2DistanceJoint>(*this, PHYSICS_JOINT_DISTANCE)) {
        b2LinearStiffness(stiffness, damping, m_frequency, m_dampingRatio, a, b);
        j->SetStiffness(stiffness);
        j->SetDamping(damping);
        // A spring needs room to stretch; without one the joint is a rigid rod. Each bound is
        // clamped by the other, so the lower one is opened first.
        j->SetMinLength(0);
        // With length 2 and frequency 0 the stiffness is 0: the maximum becomes 2, then the
        // minimum is raised to 2, and the joint is a rod. With any positive stiffness the maximum
        // is opened and the minimum stays low.
        j->SetMaxLength(stiffness > 0 ? b2_maxFloat : j->GetLength());
        if (!(stiffness > 0)) j->SetMinLength(j->GetLength());
    } else if (auto* j = As<b2WheelJoint>(*this, PHYSICS_JOINT_WHEEL)) {
        b2LinearStiffness(stiffness, damping, m_frequency, m_dampingRatio, a, b);
        j->SetStiffness(stiffness);
        j->SetDamping(damping);
    } else if (auto* j = As<b2WeldJoint>(*this, PHYSICS_JOINT_WELD)) {
        // A weld springs in rotation, so the bodies' inertias take the place that their masses
        // have for the other two kinds.
        b2AngularStiffness(stiffness, damping, m_frequency, m_dampingRatio, a, b);
        j->SetStiffness(stiffness);
        j->SetDamping(damping);
    }
}

void CPhysicsJoint::SetValue(int32_t field, float value) {
    if (!m_joint || !Physics_CheckReal({value}, "a joint's value")) return;
    auto* revolute = As<b2RevoluteJoint>(*this, PHYSICS_JOINT_REVOLUTE);
    auto* prismatic = As<b2PrismaticJoint>(*this, PHYSICS_JOINT_PRISMATIC);
    auto* wheel = As<b2WheelJoint>(*this, PHYSICS_JOINT_WHEEL);
    auto* distance = As<b2DistanceJoint>(*this, PHYSICS_JOINT_DISTANCE);
    auto* rope = As<b2DistanceJoint>(*this, PHYSICS_JOINT_ROPE);
    auto* friction = As<b2FrictionJoint>(*this, PHYSICS_JOINT_FRICTION);
    switch (field) {
        case PHYSICS_JOINT_MOTOR_SPEED:
            if (!HasMotor(m_kind)) return;
            WakeBoth(m_joint);
            if (revolute) revolute->SetMotorSpeed(value);
            if (prismatic) prismatic->SetMotorSpeed(value);
            if (wheel) wheel->SetMotorSpeed(value);
            return;
        case PHYSICS_JOINT_MAX_MOTOR_TORQUE:
            if (revolute) revolute->SetMaxMotorTorque(value);
            if (wheel) wheel->SetMaxMotorTorque(value);
            return;
        case PHYSICS_JOINT_MAX_MOTOR_FORCE:
            if (prismatic) prismatic->SetMaxMotorForce(value);
            return;
        case PHYSICS_JOINT_LENGTH_1:
            if (!distance) return;
            distance->SetLength(value);
            // A rigid rod's bounds still hold the old length, so they are set again. Going from 2
            // to 3, both move from 2 to 3.
            ApplySpring();
            return;
        case PHYSICS_JOINT_DAMPING_RATIO:
        case PHYSICS_JOINT_FREQUENCY:
            if (!HasSpring(m_kind)) return;
            (field == PHYSICS_JOINT_FREQUENCY ? m_frequency : m_dampingRatio) = value;
            // Stiffness and damping both depend on the frequency, so the pair is recomputed
            // whichever value changed.
            ApplySpring();
            return;
        case PHYSICS_JOINT_LOWER_ANGLE:
        case PHYSICS_JOINT_UPPER_ANGLE: {
            if (!revolute) return;
            const bool lower = field == PHYSICS_JOINT_LOWER_ANGLE;
            // The library takes both limits at once, so the other one is read back, already in
            // radians. Each call is tested against the present opposite limit: to move a range
            // from 0..30 to 40..60 degrees the upper limit must be set first, as a lower limit of
            // 40 is refused against 30.
            const float lowerLimit = lower ? Radians(value) : revolute->GetLowerLimit();
            const float upperLimit = lower ? revolute->GetUpperLimit() : Radians(value);
            // The library stops the program on crossed limits.
            if (lowerLimit <= upperLimit) revolute->SetLimits(lowerLimit, upperLimit);
            else Physics_Refuse("Physics: a joint's lower limit must not exceed its upper limit");
            return;
        }
        case PHYSICS_JOINT_LIMIT:
            if (revolute) revolute->EnableLimit(value > 0.5f);
            return;
        case PHYSICS_JOINT_MAX_LENGTH:
            if (!rope) return;
            // The length follows the maximum, as in CreateRopeJoint, where both start equal; the
            // minimum is left alone.
            rope->SetMaxLength(value);
            rope->SetLength(value);
            return;
        case PHYSICS_JOINT_MAX_TORQUE:
        case PHYSICS_JOINT_MAX_FORCE:
            // The library stops the program on a negative maximum.
            if (!friction || !Physics_CheckNotNegative(value, "a friction joint's maximum")) return;
            if (field == PHYSICS_JOINT_MAX_TORQUE) friction->SetMaxTorque(value);
            else friction->SetMaxForce(value);
            return;
        default: return;
    }
}
