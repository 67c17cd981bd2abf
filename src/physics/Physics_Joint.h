// Joints between the bodies of two instances, kept in one table keyed by id; ids start at 1 and
// are never reused while the program runs.
//
// The library we link has no rope joint: a rope is a distance joint held between 0 and its
// length with no spring, and our record says it is a rope. Its distance, wheel and weld joints
// take a stiffness and damping where scripts give a frequency and damping ratio: the record
// keeps the script's two values and turns them into the library's at creation and on every
// change. A gear joint hangs on two other joints: deleting one of those (or a body under it)
// deletes the gear first, so no gear is ever left on a destroyed joint.
#pragma once
#include <cstdint>

#include "physics/Physics_Adapter.h"

class CPhysicsWorld;

enum PhysicsJointKind : int32_t {
    PHYSICS_JOINT_REVOLUTE = 1,
    PHYSICS_JOINT_PRISMATIC = 2,
    PHYSICS_JOINT_DISTANCE = 3,
    PHYSICS_JOINT_PULLEY = 4,
    PHYSICS_JOINT_GEAR = 6,
    PHYSICS_JOINT_WHEEL = 7,
    PHYSICS_JOINT_WELD = 8,
    PHYSICS_JOINT_FRICTION = 9,
    PHYSICS_JOINT_ROPE = 10,
};

// The fields of physics_joint_get_value and physics_joint_set_value.
enum PhysicsJointField : int32_t {
    PHYSICS_JOINT_ANCHOR_1_X = 0,
    PHYSICS_JOINT_ANCHOR_1_Y = 1,
    PHYSICS_JOINT_ANCHOR_2_X = 2,
    PHYSICS_JOINT_ANCHOR_2_Y = 3,
    PHYSICS_JOINT_REACTION_FORCE_X = 4,
    PHYSICS_JOINT_REACTION_FORCE_Y = 5,
    PHYSICS_JOINT_REACTION_TORQUE = 6,
    PHYSICS_JOINT_MOTOR_SPEED = 7,
    PHYSICS_JOINT_ANGLE = 8,
    PHYSICS_JOINT_MOTOR_TORQUE = 9,
    PHYSICS_JOINT_MAX_MOTOR_TORQUE = 10,
    PHYSICS_JOINT_TRANSLATION = 11,
    PHYSICS_JOINT_SPEED = 12,
    PHYSICS_JOINT_MOTOR_FORCE = 13,
    PHYSICS_JOINT_MAX_MOTOR_FORCE = 14,
    PHYSICS_JOINT_LENGTH_1 = 15,
    PHYSICS_JOINT_LENGTH_2 = 16,
    PHYSICS_JOINT_DAMPING_RATIO = 17,
    PHYSICS_JOINT_FREQUENCY = 18,
    PHYSICS_JOINT_LOWER_ANGLE = 19,
    PHYSICS_JOINT_UPPER_ANGLE = 20,
    PHYSICS_JOINT_LIMIT = 21,
    PHYSICS_JOINT_MAX_LENGTH = 22,
    PHYSICS_JOINT_MAX_TORQUE = 23,
    PHYSICS_JOINT_MAX_FORCE = 24,
};

class CPhysicsJoint {
public:
    // Revolute, prismatic and wheel joints: both bodies woken, the motor switched.
    void EnableMotor(bool on);
    // Lengths and anchors in pixels (the world's scale), angles as the field says; 0 for a field
    // the joint's kind does not have.
    float GetValue(int32_t field) const;
    // Values as they come (metres for lengths); a field the kind does not have changes nothing.
    void SetValue(int32_t field, float value);

    CPhysicsWorld* m_world = nullptr;
    b2Joint* m_joint = nullptr;  // null when the library refused it
    int32_t m_id = 0;
    PhysicsJointKind m_kind = PHYSICS_JOINT_DISTANCE;
    float m_frequency = 0;
    float m_dampingRatio = 0;

private:
    // The frequency and damping ratio as the library's stiffness and damping.
    void ApplySpring();
    float InverseStep() const;
};

// The world's library creates the joint (none while it steps); the record is filed either way.
// Null (reported) for a joint of a body with itself.
CPhysicsJoint* PhysicsJoint_Register(CPhysicsWorld* world, const b2JointDef& definition, PhysicsJointKind kind,
                                     float frequency = 0, float dampingRatio = 0);
CPhysicsJoint* PhysicsJoint_Find(int32_t id);
CPhysicsJoint* PhysicsJoint_FindByB2Joint(const b2Joint* joint);
// False when no record has the id. Gears on the joint go first.
bool PhysicsJoint_Delete(CPhysicsWorld* world, int32_t id);
// Every joint on the body, with the gears on them, before the body goes.
void PhysicsJoint_DeleteAttached(b2Body* body);
// The world is going and takes its library joints with it: its records are dropped.
void PhysicsJoint_ForgetWorld(const CPhysicsWorld* world);
// The library destroyed the joint on its own: the record keeps no pointer to it.
void PhysicsJoint_Forget(const b2Joint* joint);
// Empties the table; the id counter goes on.
void PhysicsJoint_DeleteAll();
