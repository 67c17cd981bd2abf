// A room: the rectangle the game runs in, with its speed, background slots, views, the instances
// to create on entry and its creation code. One class serves as the room resource and as the
// run-time copy the runner makes when the room is entered; a run-time room links its instances
// into an active list (kept in depth order) and a deactivated list.
//
// STAND-IN: the rooms work (resource reader, layers, tiles, cameras, physics worlds, drawing)
// fills this class out. Until then it holds the fields and operations the runner's loop, events
// and instances use, with the behaviour they rely on: creating instances from the room's records,
// purging destroyed instances, moving instances between the two lists, scrolling backgrounds.
// The rooms work replaces this file and keeps these names.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runner/Instance_List.h"

class CCode;
class CInstance;
class CPhysicsWorld;

constexpr int32_t ROOM_SLOT_COUNT = 8;

struct RoomBackground {
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;
    float x = 0, y = 0;
    bool htiled = true, vtiled = true;
    float hspeed = 0, vspeed = 0;
    float xscale = 1, yscale = 1;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1;
};

struct RoomView {
    bool visible = false;
    float xview = 0, yview = 0, wview = 640, hview = 480;
    int32_t xport = 0, yport = 0, wport = 640, hport = 480;
    float angle = 0;
    int32_t hborder = 32, vborder = 32;
    int32_t hspeed = -1, vspeed = -1;
    int32_t object = -1;
    int32_t surfaceId = -1;
    int32_t camera = -1;
};

// One instance the room creates on entry.
struct RoomInstanceRecord {
    float x = 0, y = 0;
    int32_t object = -1;  // negative: skipped
    int32_t id = 0;
    int32_t creationCode = -1;  // position in the code table; -1 none
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xFFFFFFFF;  // low 24 bits blend, top byte alpha
    float rotation = 0;
};

class CRoom {
public:
    CRoom() = default;
    // Deletes every instance of both lists (each off its layer and out of the id map).
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // Fills this run-time room from a resource; with `create`, makes the instances of its records
    // (keeping their ids) and records their ids in creationIds. A null template leaves the
    // defaults.
    void CreateFromTemplate(const CRoom* source, bool create);
    // A new instance with the next instance id, inserted by depth, entered in the id map and the
    // collision tree. No event runs.
    CInstance* CreateInstance(float x, float y, int32_t object);
    // Takes one instance out of the room (its list and the id map) and deletes it.
    void RemoveInstance(CInstance* instance);
    // Deletes the destroyed instances of the active list.
    void RemoveDeadInstances();
    // Moves instances between the lists by their deactivated flag.
    void UpdateActiveLists();
    void UpdateLayers();
    void ScrollBackgrounds();
    // Appends an instance record with the next instance id; returns the id.
    int32_t AddInstanceRecord(float x, float y, int32_t object);
    void ClearActive();
    void ClearDeactivated();

    std::string name;
    std::string caption;
    int32_t speed = 30;
    int32_t width = 640, height = 480;
    bool persistent = false;
    uint32_t colour = 0xC0C0C0;
    bool showColour = true;
    RoomBackground backgrounds[ROOM_SLOT_COUNT];
    bool viewsEnabled = false;
    RoomView views[ROOM_SLOT_COUNT];
    CCode* creationCode = nullptr;  // shared with the run-time copies; the resource deletes it
    bool ownsCreationCode = false;
    std::vector<int32_t> creationIds;
    CPhysicsWorld* physicsWorld = nullptr;  // none: rooms have no physics yet
    InstanceList active;
    InstanceList deactivated;
    std::vector<RoomInstanceRecord> instanceRecords;
};
