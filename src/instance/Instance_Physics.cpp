// The physics body of an instance whose object uses physics, in the room's physics world, and
// the hooks through which the world reaches instances and objects.
#include "instance/Instance_Physics.h"

#include <cmath>

#include "assets/Asset_Services.h"
#include "core/Error_Runtime.h"
#include "core/Format_Number.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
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
    // Reported here, but not fatal: the fallback circle is made further down, once the scale is
    // known.
    if (object.m_shapePoints.size() < 2)
        Error_Show(Format_Printf("Corrupt shape data for %s\n", object.m_name.c_str()).c_str(), false);
    // Stays 1 when the two axes differ, so an unevenly scaled instance gets an unscaled circle
    // after the message.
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
        // Half the sprite's width in metres: width 32 at 0.1 metres a pixel and scale 2 gives a
        // radius of 3.2.
        fixture.SetCircleShape(float(Sprite_Get(instance.sprite_index)->m_width) * 0.5f * metres * scale);
        return {};
    }
    const ObjectPoint& centre = object.m_shapePoints[0];
    // Only the x of point 1 is used, directly as the radius; its distance from point 0 is not
    // computed.
    fixture.SetCircleShape(object.m_shapePoints[1].x * metres * scale);
    // The offset stays in pixels, so metres is left out: centre (4, 2) at scale 2 gives (-8, -4).
    return {-centre.x * scale, -centre.y * scale};
}

void ShapePolygon(CPhysicsFixture& fixture, const CObject& object, const CInstance& instance, float metres) {
    fixture.SetPolygonShape();
    const auto& points = object.m_shapePoints;
    const float sx = metres * instance.image_xscale;
    const float sy = metres * instance.image_yscale;
    // A mirrored instance would wind the polygon the other way round.
    if (instance.image_xscale * instance.image_yscale < 0) {
        // The product is negative only when exactly one axis is flipped. Two negative scales
        // amount to a half turn, which keeps the winding, so the points then go in their stored
        // order.
        for (auto it = points.rbegin(); it != points.rend(); ++it) fixture.AddPoint(it->x * sx, it->y * sy);
    } else {
        for (const ObjectPoint& point : points) fixture.AddPoint(point.x * sx, point.y * sy);
    }
}

}  // namespace

void CInstance::CreatePhysicsBody(InstanceWorld* room) {
    CObject* object = m_pObject;
    // An instance that fails any of these conditions simply gets no body. The sprite check also
    // protects the circle fallback, which reads the sprite's width without testing the pointer.
    if (!object || !object->m_usesPhysics || !Sprite_IsValid(sprite_index) || !room || !room->physicsWorld) return;
    CPhysicsWorld& world = *room->physicsWorld;
    const float metres = world.m_pixelToMetre;
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    BodyOffset offset;
    // Kinds 1 and 2 are both built from the object's points and leave the offset at zero; only a
    // circle moves it. Any other kind leaves the shape as the fixture was created.
    switch (object->m_shapeKind) {
        case 0: offset = ShapeCircle(*fixture, *object, *this, metres); break;
        case 1:
        case 2: ShapePolygon(*fixture, *object, *this, metres); break;
        default: break;
    }
    fixture->m_linearDamping = object->m_linearDamping;
    fixture->m_angularDamping = object->m_angularDamping;
    fixture->m_definition.isSensor = object->m_sensor;
    fixture->m_definition.filter.groupIndex = int16_t(object->m_collisionGroup);
    fixture->m_definition.density = object->m_density;
    fixture->m_definition.restitution = object->m_restitution;
    fixture->m_definition.friction = object->m_friction;
    fixture->m_awake = object->m_awake;
    fixture->m_kinematic = object->m_kinematic;
    // All settings must be on the fixture by now. It serves this one binding and is deleted by its
    // id straight afterwards, so each call starts from a fresh one.
    Instance_BindFixture(world, fixture, this, offset.x, offset.y);
    PhysicsFixture_Delete(fixture->m_id);
}

// The body goes with its own world, whichever room is current.
void CInstance::DestroyPhysicsBody(InstanceWorld*) {
    // Deleting null does nothing, so an instance without a body may come here too. Clearing the
    // field keeps later code from reaching the deleted body.
    delete m_pPhysicsObject;
    m_pPhysicsObject = nullptr;
}

void CInstance::SetPhysicsPlace(float newX, float newY, float angle) {
    x = newX;
    y = newY;
    SetImageAngle(angle);
    MarkMoved();
}

void CInstance::RecreatePhysicsBody(InstanceWorld* room) {
    // The old body has to go first: binding makes a body only when the instance has none, and
    // would otherwise add the new fixture to the old one. If the instance no longer qualifies for
    // physics, it ends up without a body.
    DestroyPhysicsBody(room);
    CreatePhysicsBody(room);
}

void Instance_FillBindTarget(CInstance* instance, PhysicsBindTarget& target) {
    target.instance = instance;
    target.objectIndex = instance->object_index;
    target.objectName = Object_GetName(instance->object_index);
    target.x = instance->x;
    target.y = instance->y;
    target.imageAngle = instance->image_angle;
    // The address of the field, not its value, so that binding can store a newly made body in the
    // instance. The target must therefore not outlive the instance.
    target.body = &instance->m_pPhysicsObject;
}

int32_t Instance_BindFixture(CPhysicsWorld& world, CPhysicsFixture* fixture, CInstance* instance, float offsetX,
                             float offsetY) {
    PhysicsBindTarget target;
    Instance_FillBindTarget(instance, target);
    return world.BindFixture(fixture, target, offsetX, offsetY);
}

namespace {

// Appends without clearing or removing duplicates. A pair of an object with itself adds it once,
// because the second test is skipped when the first holds; an end of -1 is never added.
void ObjectPartners(int32_t object, std::vector<int32_t>& partners) {
    for (const ObjectCollisionPair& pair : Object_CollisionPairs()) {
        if (pair.first == object && pair.second != -1) partners.push_back(pair.second);
        else if (pair.second == object && pair.first != -1) partners.push_back(pair.first);
    }
}

// Answers -1 both for an unknown object and for a parent index that names no existing object.
int32_t ObjectParent(int32_t object) {
    const CObject* found = Object_FindByIndex(object);
    return found && Object_Exists(found->m_parentIndex) ? found->m_parentIndex : -1;
}

std::string ObjectName(int32_t object) { return Object_GetName(object); }

void WriteBack(CInstance* instance, float x, float y, float imageAngle) { instance->SetPhysicsPlace(x, y, imageAngle); }

// An event may destroy either instance at once (not only mark it): the second event runs only
// while both are still there.
void Collide(CInstance* a, CInstance* b) {
    // Read before the first event, which may delete either instance or change its object. The
    // second event thus still names the object that a had at the moment of contact.
    const int32_t idA = a->id, idB = b->id;
    const int32_t objectA = a->object_index, objectB = b->object_index;
    Event_Perform(a, b, ev_collision, objectB);
    // Compares pointers without following them, since a or b may already be deleted. Comparing the
    // pointer as well as the id also rejects another instance that has taken over the same id.
    if (Instance_FindById(idA) != a || Instance_FindById(idB) != b) return;
    Event_Perform(b, a, ev_collision, objectA);
}

void DropBody(CInstance* instance) {
    delete instance->m_pPhysicsObject;
    instance->m_pPhysicsObject = nullptr;
}

}  // namespace

// Also installs the scene, so one call connects both the hooks of the world and the view of the
// room that the builtins use.
void Instance_InstallPhysicsHooks(void (*stepPaths)(CPhysicsWorld& world)) {
    PhysicsHooks hooks;
    hooks.objectPartners = ObjectPartners;
    hooks.objectParent = ObjectParent;
    hooks.objectName = ObjectName;
    hooks.writeBack = WriteBack;
    hooks.collide = Collide;
    hooks.stepPaths = stepPaths;
    hooks.dropBody = DropBody;
    Physics_InstallHooks(hooks);
    Instance_InstallPhysicsScene();
}
