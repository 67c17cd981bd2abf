// The joint creators of a world: the library's definitions filled from script values. Every real
// is checked before the library sees it, since a failed assertion of its ends the program.
#include "core/Math_Trig.h"
#include "physics/Physics_Checks.h"
#include "physics/Physics_Joint.h"
#include "physics/Physics_World.h"

namespace {

// Wakes the body so that the new joint acts at once. The object must already have a body, as the
// pointer is used without a test. The creators call this after their value checks, so a refused
// value wakes nothing.
b2Body* Woken(CPhysicsObject* object) {
    object->Body()->SetAwake(true);
    return object->Body();
}

// Ids start at 1, so -1 cannot be mistaken for a joint.
int32_t IdOf(const CPhysicsJoint* record) { return record ? record->m_id : -1; }

}  // namespace

int32_t CPhysicsWorld::CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, float x1, float y1, float x2,
                                           float y2, bool collide) {
    if (!Physics_CheckReal({x1, y1, x2, y2}, "a joint's anchor")) return -1;
    const float s = m_pixelToMetre;
    b2DistanceJointDef definition;
    // The anchors are world points in pixels, scaled to metres, and Initialize takes the joint's
    // length from the distance between them. At a scale of 0.5, (0, 0) and (6, 8) become (0, 0)
    // and (3, 4), a length of 5 metres.
    definition.Initialize(Woken(a), Woken(b), b2Vec2(x1 * s, y1 * s), b2Vec2(x2 * s, y2 * s));
    definition.collideConnected = collide;
    // The frequency defaults to 0, so registration leaves the joint a rigid rod until a script
    // sets a frequency above 0.
    return IdOf(PhysicsJoint_Register(this, definition, PHYSICS_JOINT_DISTANCE));
}

int32_t CPhysicsWorld::CreateRopeJoint(CPhysicsObject* a, CPhysicsObject* b, float x1, float y1, float x2, float y2,
                                       float maxLength, bool collide) {
    if (!Physics_CheckReal({x1, y1, x2, y2, maxLength}, "a rope joint's value")) return -1;
    const float s = m_pixelToMetre;
    b2DistanceJointDef definition;
    // Filled by hand, since Initialize would take the length from the distance between the anchors
    // instead of from maxLength. That is also why the world anchors are turned into each body's
    // local points here.
    definition.bodyA = Woken(a);
    definition.bodyB = Woken(b);
    definition.localAnchorA = definition.bodyA->GetLocalPoint(b2Vec2(x1 * s, y1 * s));
    definition.localAnchorB = definition.bodyB->GetLocalPoint(b2Vec2(x2 * s, y2 * s));
    definition.length = maxLength * s;
    definition.minLength = 0;
    // At a scale of 0.5 a maximum of 40 pixels is stored as 20 metres, and reading
    // PHYSICS_JOINT_MAX_LENGTH gives 40 again.
    definition.maxLength = maxLength * s;
    definition.stiffness = 0;
    definition.collideConnected = collide;
    return IdOf(PhysicsJoint_Register(this, definition, PHYSICS_JOINT_ROPE));
}

int32_t CPhysicsWorld::CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float lower,
                                           float upper, bool limit, float maxTorque, float speed, bool motor,
                                           bool collide) {
    if (!Physics_CheckReal({x, y, lower, upper, maxTorque, speed}, "a revolute joint's value")) return -1;
    b2RevoluteJointDef definition;
    // Initialize records the bodies' present relative angle as the zero of the joint, so the
    // limits count from the pose at creation.
    definition.Initialize(Woken(a), Woken(b), b2Vec2(x * m_pixelToMetre, y * m_pixelToMetre));
    definition.lowerAngle = Math_DegToRadStepwise(lower);
    definition.upperAngle = Math_DegToRadStepwise(upper);
    definition.enableLimit = limit;
    definition.maxMotorTorque = maxTorque;
    // Handed on as it comes, in radians per second, although the limits above are given in
    // degrees.
    definition.motorSpeed = speed;
    definition.enableMotor = motor;
    definition.collideConnected = collide;
    return IdOf(PhysicsJoint_Register(this, definition, PHYSICS_JOINT_REVOLUTE));
}

int32_t CPhysicsWorld::CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX,
                                            float axisY, float lower, float upper, bool limit, float maxForce,
                                            float speed, bool motor, bool collide) {
    if (!Physics_CheckReal({x, y, axisX, axisY, lower, upper, maxForce, speed}, "a prismatic joint's value")) return -1;
    const float s = m_pixelToMetre;
    // The library stops the program on crossed limits.
    if (!(lower * s <= upper * s)) {
        Physics_Refuse("Physics: a joint's lower limit must not exceed its upper limit");
        return -1;
    }
    b2PrismaticJointDef definition;
    // The axis is a direction, so it is not scaled, and the library normalises it: (0, 5) acts
    // like (0, 1).
    definition.Initialize(Woken(a), Woken(b), b2Vec2(x * s, y * s), b2Vec2(axisX, axisY));
    // Translation is 0 in the pose at creation. At a scale of 0.5, limits of -20 and 60 let the
    // joint slide from -10 to 30 metres.
    definition.lowerTranslation = lower * s;
    definition.upperTranslation = upper * s;
    definition.enableLimit = limit;
    definition.maxMotorForce = maxForce;
    definition.motorSpeed = speed;
    definition.enableMotor = motor;
    definition.collideConnected = collide;
    return IdOf(PhysicsJoint_Register(this, definition, PHYSICS_JOINT_PRISMATIC));
}

int32_t CPhysicsWorld::CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, float ground1X, float ground1Y,
                                         float ground2X, float ground2Y, float local1X, float local1Y, float local2X,
                                         float local2Y, float ratio, bool collide) {
    if (!Physics_CheckReal({ground1X, ground1Y, ground2X, ground2Y, local1X, local1Y, local2X, local2Y, ratio},
                           "a pulley joint's value"))
        return -1;
    // The library stops the program on a ratio of about 0 or below.
    if (!(ratio > b2_epsilon)) {
        Physics_Refuse("Physics: a pulley joint's ratio must be greater than 0");
        return -1;
    }
    const float s = m_pixelToMetre;
    // Kept in locals because each body is needed twice: for the definition, and to turn its local
    // anchor into the world point Initialize expects. Only the ground points are scaled; the local
    // ones reach GetWorldPoint as given.
    b2Body* bodyA = Woken(a);
    b2Body* bodyB = Woken(b);
    b2PulleyJointDef definition;
    // The joint keeps length 1 plus ratio times length 2 constant. With lengths 4 and 3 and a
    // ratio of 2 the total is 10, so when the first side grows to 6 the second must shrink to 2.
    definition.Initialize(bodyA, bodyB, b2Vec2(ground1X * s, ground1Y * s), b2Vec2(ground2X * s, ground2Y * s),
                          bodyA->GetWorldPoint(b2Vec2(local1X, local1Y)), bodyB->GetWorldPoint(b2Vec2(local2X, local2Y)),
                          ratio);
    // The library's pulley definition starts with this flag true, unlike the other joints, so it
    // has to be written even when collide is false.
    definition.collideConnected = collide;
    return IdOf(PhysicsJoint_Register(this, definition, PHYSICS_JOINT_PULLEY));
}

int32_t CPhysicsWorld::CreateWheelJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX,
                                        float axisY, bool motor, float maxTorque, float speed, float frequency,
                                        float dampingRatio, bool collide) {
    if (!Physics_CheckReal({x, y, axisX, axisY, maxTorque, speed, frequency, dampingRatio}, "a wheel joint's value"))
        return -1;
    b2WheelJointDef definition;
    definition.Initialize(Woken(a), Woken(b), b2Vec2(x * m_pixelToMetre, y * m_pixelToMetre), b2Vec2(axisX, axisY));
    definition.enableMotor = motor;
    definition.maxMotorTorque = maxTorque;
    definition.motorSpeed = speed;
    definition.collideConnected = collide;
    // The frequency and damping ratio travel beside the definition, because the library's
    // definition has no fields for them; registration converts them once the joint exists.
    return IdOf(PhysicsJoint_Register(this, definition, PHYSICS_JOINT_WHEEL, frequency, dampingRatio));
}

int32_t CPhysicsWorld::CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, const CPhysicsJoint& joint1,
                                       const CPhysicsJoint& joint2, float ratio) {
    // The library accepts only these two kinds under a gear. The pointer test turns away a record
    // that has no library joint.
    auto geared = [](const CPhysicsJoint& joint) {
        return joint.m_joint && (joint.m_kind == PHYSICS_JOINT_REVOLUTE || joint.m_kind == PHYSICS_JOINT_PRISMATIC);
    };
    if (!geared(joint1) || !geared(joint2) || !Physics_CheckReal({ratio}, "a gear joint's ratio")) return -1;
    // Joints of another room's world cannot be geared here.
    if (joint1.m_world != this || joint2.m_world != this) return -1;
    b2GearJointDef definition;
    definition.bodyA = Woken(a);
    definition.bodyB = Woken(b);
    definition.joint1 = joint1.m_joint;
    definition.joint2 = joint2.m_joint;
    // The gear keeps joint1's coordinate plus ratio times joint2's constant. With a ratio of 2,
    // turning joint2 by 1 radian turns joint1 by -2.
    definition.ratio = ratio;
    definition.collideConnected = false;
    return IdOf(PhysicsJoint_Register(this, definition, PHYSICS_JOINT_GEAR));
}

int32_t CPhysicsWorld::CreateWeldJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float referenceAngle,
                                       float frequency, float dampingRatio, bool collide) {
    if (!Physics_CheckReal({x, y, referenceAngle, frequency, dampingRatio}, "a weld joint's value")) return -1;
    b2WeldJointDef definition;
    definition.Initialize(Woken(a), Woken(b), b2Vec2(x * m_pixelToMetre, y * m_pixelToMetre));
    // Replaces the angle Initialize took from the present pose, so it must come after that call.
    // The library holds body b's angle minus body a's at this value: a script angle of 30 keeps b
    // 30 degrees below a, and 0 pulls both to the same angle.
    definition.referenceAngle = -Math_DegToRadStepwise(referenceAngle);
    definition.collideConnected = collide;
    return IdOf(PhysicsJoint_Register(this, definition, PHYSICS_JOINT_WELD, frequency, dampingRatio));
}

int32_t CPhysicsWorld::CreateFrictionJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float maxForce,
                                           float maxTorque, bool collide) {
    if (!Physics_CheckReal({x, y, maxForce, maxTorque}, "a friction joint's value")) return -1;
    b2FrictionJointDef definition;
    // One world point serves both bodies; Initialize stores it as a local anchor on each.
    definition.Initialize(Woken(a), Woken(b), b2Vec2(x * m_pixelToMetre, y * m_pixelToMetre));
    definition.maxForce = maxForce;
    definition.maxTorque = maxTorque;
    definition.collideConnected = collide;
    return IdOf(PhysicsJoint_Register(this, definition, PHYSICS_JOINT_FRICTION));
}

// An unknown id is ignored without a report. The library joint is destroyed in the world its
// record names, even if that is not this one.
void CPhysicsWorld::DeleteJoint(int32_t id) { PhysicsJoint_Delete(this, id); }
