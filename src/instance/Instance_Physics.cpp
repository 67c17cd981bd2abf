// The physics body of an instance whose object uses physics, in the room's physics world.
#include <cmath>

#include "assets/Asset_Services.h"
#include "core/Error_Runtime.h"
#include "core/Format_Number.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_List.h"
#include "instance/Object_Resource.h"
#include "physics/Physics_Services.h"

namespace {

constexpr float kScaleTolerance = 0.0001f;

struct BodyOffset {
    float x = 0;
    float y = 0;
};

// A circle needs its centre (point 0) and a point on its rim (point 1). Without them the body is
// still made: centred on the origin, as wide as the sprite.
BodyOffset ShapeCircle(CPhysicsFixture& fixture, const CObject& object, const CInstance& instance, float metres) {
    if (object.m_shapePoints.size() < 2)
        Error_Show(Format_Printf("Corrupt shape data for %s\n", object.m_name.c_str()).c_str(), false);
    float scale = 1;
    if (std::fabs(instance.image_xscale - instance.image_yscale) < kScaleTolerance) {
        scale = instance.image_xscale;
    } else {
        Error_Show(Format_Printf("Image scale for physics object using circle collision should not vary across axes: %s\n",
                                 object.m_name.c_str())
                       .c_str(),
                   false);
    }
    if (object.m_shapePoints.size() < 2) {
        fixture.SetCircleShape(float(Sprite_Get(instance.sprite_index)->m_width) * 0.5f * metres * scale);
        return {};
    }
    const ObjectPoint& centre = object.m_shapePoints[0];
    fixture.SetCircleShape(object.m_shapePoints[1].x * metres * scale);
    return {-centre.x * scale, -centre.y * scale};
}

void ShapePolygon(CPhysicsFixture& fixture, const CObject& object, const CInstance& instance, float metres) {
    fixture.SetPolygonShape();
    const auto& points = object.m_shapePoints;
    const float sx = metres * instance.image_xscale;
    const float sy = metres * instance.image_yscale;
    // A mirrored instance would wind the polygon the other way round.
    if (instance.image_xscale * instance.image_yscale < 0) {
        for (auto it = points.rbegin(); it != points.rend(); ++it) fixture.AddPoint(it->x * sx, it->y * sy);
    } else {
        for (const ObjectPoint& point : points) fixture.AddPoint(point.x * sx, point.y * sy);
    }
}

}  // namespace

void CInstance::CreatePhysicsBody(InstanceWorld* room) {
    CObject* object = m_pObject;
    if (!object || !object->m_usesPhysics || !Sprite_IsValid(sprite_index) || !room || !room->physicsWorld) return;
    CPhysicsWorld& world = *room->physicsWorld;
    const float metres = world.m_pixelToMetre;
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    BodyOffset offset;
    switch (object->m_shapeKind) {
        case 0: offset = ShapeCircle(*fixture, *object, *this, metres); break;
        case 1:
        case 2: ShapePolygon(*fixture, *object, *this, metres); break;
        default: break;
    }
    fixture->m_linearDamping = object->m_linearDamping;
    fixture->m_angularDamping = object->m_angularDamping;
    fixture->m_sensor = object->m_sensor;
    fixture->m_collisionGroup = int16_t(object->m_collisionGroup);
    fixture->m_density = object->m_density;
    fixture->m_restitution = object->m_restitution;
    fixture->m_friction = object->m_friction;
    fixture->m_awake = object->m_awake;
    fixture->m_kinematic = object->m_kinematic;
    world.BindFixture(fixture, this, offset.x, offset.y);
    PhysicsFixture_Delete(fixture->m_id);
}

void CInstance::DestroyPhysicsBody(InstanceWorld* room) {
    if (!m_pPhysicsObject) return;
    if (room && room->physicsWorld) room->physicsWorld->DestroyBody(m_pPhysicsObject);
    else m_pPhysicsObject->Destroy();
    delete m_pPhysicsObject;
    m_pPhysicsObject = nullptr;
}

void CInstance::RecreatePhysicsBody(InstanceWorld* room) {
    DestroyPhysicsBody(room);
    CreatePhysicsBody(room);
}
