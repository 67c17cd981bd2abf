// STAND-IN for run-time rooms; see the header.
#include "room/Room_Run.h"

#include "core/Code_Support.h"
#include "core/Value_Convert.h"
#include "room/Room_Services.h"
#include "room/Room_Table.h"
#include "runner/Event_Context.h"
#include "runner/Instance_Collision.h"
#include "runner/Instance_Core.h"
#include "runner/Instance_IdMap.h"
#include "runner/Object_Resource.h"

namespace {

int32_t TakeNextInstanceId() { return Room_NextInstanceId = Value_WrapAdd32(Room_NextInstanceId, 1); }

// Deletes every instance of a list, each off its layer and out of the id map.
void DeleteList(CRoom* room, InstanceList& list) {
    for (CInstance* instance = list.head; instance;) {
        CInstance* next = instance->m_pNext;
        Layer_RemoveInstance(room, instance);
        InstanceIdMap_Remove(instance);
        delete instance;
        instance = next;
    }
    list = InstanceList{};
}

}  // namespace

CRoom::~CRoom() {
    ClearActive();
    ClearDeactivated();
    if (ownsCreationCode) delete creationCode;
}

void CRoom::ClearActive() { DeleteList(this, active); }
void CRoom::ClearDeactivated() { DeleteList(this, deactivated); }

void CRoom::CreateFromTemplate(const CRoom* source, bool create) {
    if (!source) return;
    caption = source->caption;
    speed = source->speed;
    width = source->width;
    height = source->height;
    persistent = source->persistent;
    colour = source->colour;
    showColour = source->showColour;
    creationCode = source->creationCode;
    for (int32_t i = 0; i < ROOM_SLOT_COUNT; ++i) {
        backgrounds[i] = source->backgrounds[i];
        const int32_t surface = views[i].surfaceId;
        views[i] = source->views[i];
        views[i].surfaceId = surface;
    }
    viewsEnabled = source->viewsEnabled;
    if (!create) return;
    for (const RoomInstanceRecord& record : source->instanceRecords) {
        if (record.object < 0) continue;
        auto* instance = new CInstance(record.x, record.y, record.id, record.object, true);
        instance->creation_code = Code_Main_GetCode(record.creationCode);
        instance->SetImageXScale(record.xscale);
        instance->SetImageYScale(record.yscale);
        instance->image_blend = record.colour & 0xFFFFFF;
        instance->image_alpha = float(record.colour >> 24) / 255.0f;
        instance->SetImageAngle(record.rotation);
        g_EventContext.objectIndex = record.object;
        instance->CreatePhysicsBody(this);
        active.InsertByDepth(instance);
        InstanceIdMap_Insert(instance);
        CollisionTree_AddInstance(instance);
        creationIds.push_back(instance->id);
    }
}

CInstance* CRoom::CreateInstance(float x, float y, int32_t object) {
    auto* instance = new CInstance(x, y, TakeNextInstanceId(), object, true);
    instance->CreatePhysicsBody(this);
    active.InsertByDepth(instance);
    InstanceIdMap_Insert(instance);
    Layer_AddInstance(this, instance);
    CollisionTree_AddInstance(instance);
    return instance;
}

void CRoom::RemoveInstance(CInstance* instance) {
    Layer_RemoveInstance(this, instance);
    InstanceIdMap_Remove(instance);
    (instance->deactivated ? deactivated : active).Unlink(instance);
    delete instance;
}

void CRoom::RemoveDeadInstances() {
    const bool rebuild = CollisionTree_InUse() && Instance_DestroyedCount > 250;
    if (rebuild) CollisionTree_Delete();
    for (CInstance* instance = active.head; instance;) {
        CInstance* next = instance->m_pNext;
        if (instance->marked) {
            InstanceArray::Remove(DepthChangeList(), instance);
            RemoveInstance(instance);
        }
        instance = next;
    }
    if (rebuild) CollisionTree_Rebuild();
    Instance_DestroyedCount = 0;
}

void CRoom::UpdateActiveLists() {
    for (CInstance* instance = deactivated.head; instance;) {
        CInstance* next = instance->m_pNext;
        if (!instance->deactivated) {
            deactivated.Unlink(instance);
            active.InsertByDepth(instance);
            if (instance->m_pObject) instance->m_pObject->AddInstance(instance);
        }
        instance = next;
    }
    for (CInstance* instance = active.head; instance;) {
        CInstance* next = instance->m_pNext;
        if (instance->deactivated) {
            active.Unlink(instance);
            deactivated.Append(instance);
            CObject::RemoveInstance(instance);
        }
        instance = next;
    }
}

void CRoom::UpdateLayers() {}

void CRoom::ScrollBackgrounds() {
    for (RoomBackground& background : backgrounds) {
        background.x = float(double(background.x) + background.hspeed);
        background.y = float(double(background.y) + background.vspeed);
    }
}

int32_t CRoom::AddInstanceRecord(float x, float y, int32_t object) {
    RoomInstanceRecord record;
    record.x = float(Value_RealToInt32(x));
    record.y = float(Value_RealToInt32(y));
    record.object = object;
    record.id = TakeNextInstanceId();
    instanceRecords.push_back(record);
    return record.id;
}
