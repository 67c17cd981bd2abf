// Run-time rooms: filling a room from its template, making instances into it, purging destroyed
// ones, moving instances between the active and deactivated lists, and scrolling backgrounds.
#include "room/Room_Run.h"

#include "core/Code_Colours.h"
#include "core/Code_Support.h"
#include "core/Event_Context.h"
#include "core/Value_Convert.h"
#include "instance/Instance_Collision.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "instance/Object_Resource.h"
#include "physics/Physics_Services.h"
#include "render/GR_Transform.h"
#include "room/Layer_Core.h"
#include "room/Layer_Room.h"
#include "room/Room_Camera.h"
#include "room/Room_Services.h"
#include "room/Room_Table.h"
#include "room/Tilemap_Data.h"

// Room_SetCurrent changes World_Current alone, so code that switches rooms has to set this index
// itself.
int32_t Room_CurrentIndex = 0;

namespace {

// More destroyed instances than this since the last purge: the collision tree is dropped and
// rebuilt instead of losing them one by one.
constexpr int32_t kPurgeRebuildAbove = 250;

// Deletes every instance of a list, each off its layer and out of the id map.
void DeleteList(CRoom* room, InstanceList& list) {
    for (CInstance* instance = list.head; instance;) {
        // Taken before the delete, since the link lies inside the instance.
        CInstance* next = instance->m_pNext;
        Layer_RemoveInstance(room, instance);
        InstanceIdMap_Remove(instance);
        delete instance;
        instance = next;
    }
    // Head and count are reset in one go instead of unlinking one by one. During the loop the list
    // still points at deleted instances, so nothing called there may walk it.
    list = InstanceList{};
}

RoomTile TileFromRecord(const RoomTileRecord& record) {
    RoomTile tile;
    tile.x = float(record.x);
    tile.y = float(record.y);
    tile.background = record.background;
    tile.left = record.left;
    tile.top = record.top;
    tile.width = record.width;
    tile.height = record.height;
    tile.depth = float(record.depth);
    tile.id = record.id;
    tile.xscale = record.xscale;
    tile.yscale = record.yscale;
    // One word holds both values: 0x80FFFFFF gives blend 0xFFFFFF and alpha 128 / 255, about 0.5.
    tile.blend = Room_BlendOf(record.colour);
    tile.alpha = Room_AlphaOf(record.colour);
    tile.visible = true;
    return tile;
}

// The views' settings without the slot's own surface and camera.
void CopyViewSettings(RoomView& to, const RoomView& from) {
    // Saving two fields around a whole assignment means that any setting added to RoomView later
    // is copied without a change here.
    const int32_t surface = to.surfaceId;
    const int32_t camera = to.camera;
    to = from;
    to.surfaceId = surface;
    to.camera = camera;
}

// A run-time room owns clones of its template's cameras.
int32_t CloneCameraId(int32_t camera) {
    const CCamera* clone = CCameraManager::CloneCamera(camera);
    return clone ? clone->id : -1;
}

}  // namespace

CRoom::~CRoom() {
    // Clear leaves the physics world standing, so the instances are gone before the world their
    // bodies may belong to is deleted.
    Clear();
    delete physicsWorld;
    if (ownsCreationCode) delete creationCode;
}

void CRoom::Clear() {
    // ownsRecord is deliberately not reset along with these: CreateFromTemplate calls Clear first
    // and then tests that flag.
    hasRecord = false;
    hasTileList = false;
    instanceRecords.clear();
    tileRecords.clear();
    caption.clear();
    creationCodeText.clear();
    width = 640;
    height = 480;
    speed = 30;
    persistent = false;
    colour = c_silver;
    showColour = true;
    physics = false;
    for (RoomBackground& background : backgrounds) background = RoomBackground{};
    viewsEnabled = false;
    clearViewBackground = false;
    clearDisplay = false;
    for (RoomView& view : views) {
        if (Layers_InUse) {
            CCameraManager::DestroyCamera(view.camera);
            // CopyViewSettings keeps the slot's camera, so without this the id of a destroyed
            // camera would survive the reset.
            view.camera = -1;
        }
        CopyViewSettings(view, RoomView{});
    }
    // Instances go before the layers, because DeleteList takes each one off its layer and needs
    // the layers still there.
    ClearActive();
    ClearDeactivated();
    creationIds.clear();
    // Swapping with an empty vector also gives back the memory, which clear() would keep.
    std::vector<RoomTile>().swap(tiles);
    // An index into the old tiles means nothing once they are gone.
    lastTileIndex = -1;
    Layer_DestroyAll(this);
    layers.elementMap.Init(layers.elementMap.Capacity());
    layers.lastFound = nullptr;
}

void CRoom::MakeEmptyRecord() {
    hasRecord = true;
    // This flag outlives Clear, so every later CreateFromTemplate with a template copies that
    // template's records into this room.
    ownsRecord = true;
    hasTileList = true;
    instanceRecords.clear();
    tileRecords.clear();
}

void CRoom::ClearActive() { DeleteList(this, active); }
void CRoom::ClearDeactivated() { DeleteList(this, deactivated); }

void CRoom::CreateFromTemplate(const CRoom* source, bool create) {
    // The source must be another room: passing this one would wipe it before anything is copied.
    Clear();
    if (!source) return;
    caption = source->caption;
    width = source->width;
    height = source->height;
    speed = source->speed;
    persistent = source->persistent;
    colour = source->colour;
    showColour = source->showColour;
    creationCodeText = source->creationCodeText;
    // The pointer is shared and ownsCreationCode is not set, so this room's destructor leaves the
    // code to its owner.
    creationCode = source->creationCode;
    physics = source->physics;
    gravityX = source->gravityX;
    gravityY = source->gravityY;
    pixelsToMetres = source->pixelsToMetres;
    for (int32_t i = 0; i < ROOM_SLOT_COUNT; ++i) {
        backgrounds[i] = source->backgrounds[i];
        CopyViewSettings(views[i], source->views[i]);
    }
    viewsEnabled = source->viewsEnabled;
    clearViewBackground = source->clearViewBackground;
    clearDisplay = source->clearDisplay;
    // A template without a world leaves any world this room already has in place.
    if (source->physicsWorld) {
        delete physicsWorld;
        physicsWorld = new CPhysicsWorld(*source->physicsWorld);
    }
    hasRecord = source->hasRecord;
    // An owner counts as having a record even when the template has none; its copied lists are
    // then whatever the template holds, possibly empty.
    if (ownsRecord) {
        hasRecord = true;
        hasTileList = true;
        instanceRecords = source->instanceRecords;
        tileRecords = source->tileRecords;
    }
    // With create set but no record in the template, control falls to the second branch, and a
    // room that owns no record copies the template's tiles. An owner gets no live tiles there,
    // just its records.
    if (create && source->hasRecord) {
        CreateRecordInstances(*source);
        if (source->hasTileList)
            for (const RoomTileRecord& record : source->tileRecords) tiles.push_back(TileFromRecord(record));
    } else if (!ownsRecord) {
        tiles = source->tiles;
    }
    CopyTemplateInstances(*source);
    CloneLayersAndCameras(*source);
}

void CRoom::CloneLayersAndCameras(const CRoom& source) {
    if (Layers_InUse)
        for (int32_t i = 0; i < ROOM_SLOT_COUNT; ++i) {
            // After Clear the slot holds no camera when layers are in use, but this method can
            // also be called by itself, and then the old camera would be lost if not destroyed
            // here.
            CCameraManager::DestroyCamera(views[i].camera);
            views[i].camera = CloneCameraId(source.views[i].camera);
        }
    Layer_CloneRoomLayers(this, &source);
}

// The template's instance records become live instances with the records' own ids.
void CRoom::CreateRecordInstances(const CRoom& source) {
    creationIds.reserve(source.instanceRecords.size());
    for (const RoomInstanceRecord& record : source.instanceRecords) {
        // Skipped records leave no gap in creationIds: three records with the middle one negative
        // give two ids, so the two lists cannot be matched by position.
        if (record.object < 0) continue;
        auto* instance = new CInstance(float(record.x), float(record.y), record.id, record.object, true);
        instance->creation_code = Code_Main_GetCode(record.creationCode);
        instance->SetImageXScale(record.xscale);
        instance->SetImageYScale(record.yscale);
        instance->image_blend = Room_BlendOf(record.colour);
        instance->image_alpha = Room_AlphaOf(record.colour);
        instance->SetImageAngle(record.rotation);
        g_EventContext.objectIndex = record.object;
        // Scale and angle are set above so that they are in place when the body is made.
        instance->CreatePhysicsBody(this);
        // Unlike PlaceNewInstance, this adds the instance to no layer: CreateFromTemplate has
        // cleared the room's layers and clones the template's after this step.
        active.InsertByDepth(instance);
        InstanceIdMap_Insert(instance);
        CollisionTree_AddInstance(instance);
        creationIds.push_back(instance->id);
    }
}

// A template that holds live instances hands copies of them over.
void CRoom::CopyTemplateInstances(const CRoom& source) {
    for (CInstance* from = source.active.head; from; from = from->m_pNext) {
        auto* copy = new CInstance(from->x, from->y, from->id, from->object_index, false);
        copy->CopyFrom(*from, true);
        // Linked after CopyFrom, so that the list is ordered by the copy's final depth.
        active.InsertByDepth(copy);
        InstanceIdMap_Insert(copy);
    }
    for (CInstance* from = source.deactivated.head; from; from = from->m_pNext) {
        auto* copy = new CInstance(from->x, from->y, from->id, from->object_index, false);
        copy->CopyFrom(*from, false);
        deactivated.Append(copy);
        InstanceIdMap_Insert(copy);
    }
}

// The room owns the instance from here on. Callers must set depth and any layer mark beforehand,
// because the insertion by depth and the choice of layer depend on them.
CInstance* CRoom::PlaceNewInstance(CInstance* instance) {
    instance->CreatePhysicsBody(this);
    active.InsertByDepth(instance);
    InstanceIdMap_Insert(instance);
    Layer_AddInstance(this, instance);
    CollisionTree_AddInstance(instance);
    return instance;
}

CInstance* CRoom::CreateInstance(float x, float y, int32_t object) {
    return PlaceNewInstance(new CInstance(x, y, Room_TakeNextInstanceId(), object, true));
}

CInstance* CRoom::CreateInstanceAtDepth(float x, float y, int32_t depth, int32_t object) {
    auto* instance = new CInstance(x, y, Room_TakeNextInstanceId(), object, true);
    instance->depth = float(depth);
    return PlaceNewInstance(instance);
}

CInstance* CRoom::CreateInstanceOnLayer(float x, float y, int32_t object, int32_t layerId, float depth) {
    auto* instance = new CInstance(x, y, Room_TakeNextInstanceId(), object, true);
    instance->depth = depth;
    instance->layer = layerId;
    CLayer* layer = Layer_FindById(this, layerId);
    // Marked first, so that placing it does not choose a layer by depth.
    instance->on_layer = true;
    PlaceNewInstance(instance);
    if (layer) {
        // The mark has done its work once the instance is placed, and is lifted so that the named
        // layer can take it.
        instance->on_layer = false;
        Layer_AddInstanceToLayer(this, layer, instance);
    }
    return instance;
}

// The deactivated flag picks the list to unlink from, so it must agree with the list the instance
// is really in.
void CRoom::RemoveInstance(CInstance* instance) {
    // The layer and the id map are handled while the instance still exists; the delete comes last.
    Layer_RemoveInstance(this, instance);
    InstanceIdMap_Remove(instance);
    (instance->deactivated ? deactivated : active).Unlink(instance);
    delete instance;
}

void CRoom::RemoveDeadInstances() {
    if (Instance_DestroyedCount == 0 && Instance_OtherMarkedCount == 0) return;  // nothing died
    // Exactly 250 keeps the tree and 251 rebuilds it. The answer is stored because the tree is
    // deleted before the second test.
    const bool rebuild = CollisionTree_InUse() && Instance_DestroyedCount > kPurgeRebuildAbove;
    if (rebuild) CollisionTree_Delete();
    for (CInstance* instance = active.head; instance;) {
        CInstance* next = instance->m_pNext;
        if (instance->marked) {
            // The list of pending depth changes holds pointers too, and one left there would
            // dangle after the delete.
            InstanceArray::Remove(DepthChangeList(), instance);
            RemoveInstance(instance);
        }
        instance = next;
    }
    // Waits for the end of the loop, so the new tree is built from the survivors.
    if (rebuild) CollisionTree_Rebuild();
    // Marked instances on the deactivated list were not visited, yet the counts go to zero;
    // UpdateActiveLists counts such an instance again when it returns.
    Instance_DestroyedCount = 0;
    Instance_OtherMarkedCount = 0;
}

void CRoom::UpdateActiveLists() {
    // An instance moved by this pass has its flag clear, so the second pass leaves it where it is.
    // Both loops save the next link first, because relinking changes it.
    for (CInstance* instance = deactivated.head; instance;) {
        CInstance* next = instance->m_pNext;
        if (!instance->deactivated) {
            deactivated.Unlink(instance);
            active.InsertByDepth(instance);
            if (instance->marked) ++Instance_OtherMarkedCount;  // the purge passed it by while it was away
            // Undoes the removal from the object's list made when the instance was deactivated in
            // the loop below.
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

void CRoom::UpdateLayers() {
    if (!Layers_InUse) return;
    for (CLayer* layer = layers.list.first; layer; layer = layer->next) {
        // Updated before GetRate, so the rate used below is this frame's.
        layer->timer.Update();
        layer->x += layer->hspeed;
        layer->y += layer->vspeed;
        const double rate = layer->timer.GetRate();
        for (CLayerElement* e = layer->elements.first; e; e = e->next) {
            if (e->kind == LAYERELEMENT_BACKGROUND) {
                LayerBackgroundData* data = static_cast<CLayerBackgroundElement*>(e)->data;
                // Speed is divided by the rate: 15 at a rate of 60 moves the index on by 0.25 per
                // call. The index is not wrapped here.
                if (data) data->imageIndex = float(data->imageIndex + data->imageSpeed / rate);
            } else if (e->kind == LAYERELEMENT_SPRITE) {
                auto* sprite = static_cast<CLayerSpriteElement*>(e);
                sprite->imageIndex = float(sprite->imageIndex + sprite->imageSpeed / rate);
            } else if (e->kind == LAYERELEMENT_TILEMAP) {
                Tilemap_UpdateFrame(*static_cast<CLayerTilemapElement*>(e));
            }
        }
    }
}

void CRoom::ScrollBackgrounds() {
    for (RoomBackground& background : backgrounds) {
        // The sum is made in double and rounded once to float. Speed is a distance per call, not
        // scaled by elapsed time, and the position is not wrapped.
        background.x = float(double(background.x) + background.hspeed);
        background.y = float(double(background.y) + background.vspeed);
    }
}

int32_t CRoom::AddInstanceRecord(float x, float y, int32_t object) {
    RoomInstanceRecord record;
    record.x = Value_RealToInt32(x);
    record.y = Value_RealToInt32(y);
    record.object = object;
    record.id = Room_TakeNextInstanceId();
    instanceRecords.push_back(record);
    // Adding the record makes no live instance. CreateFromTemplate builds one later, and it looks
    // at the records only when this flag is set.
    hasRecord = true;
    return record.id;
}

int32_t CRoom::AddTileRecord(const RoomTileRecord& tile) {
    RoomTileRecord record = tile;
    // Replaces whatever id the caller's tile carried; the caller's own copy is unchanged.
    record.id = Room_TakeNextTileId();
    tileRecords.push_back(record);
    hasRecord = true;
    // Needed as well as hasRecord: without it CreateFromTemplate builds the instances but passes
    // over the tile records.
    hasTileList = true;
    return record.id;
}
