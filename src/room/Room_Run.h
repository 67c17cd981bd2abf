// A room: the rectangle the game runs in, with its speed, caption, clear colour, eight legacy
// background slots, eight views, the instances and tiles to build on entry, its creation code
// and optional physics settings. One class serves as the room resource read from the image and
// as the run-time copy the runner makes when the room is entered; a run-time room owns its live
// instances (an active list kept in depth order and a deactivated list) and its legacy tiles.
//
// A room resource keeps its instance and tile records by value. A run-time room takes what it
// needs from its template at entry and never looks at the template again, so templates may be
// edited by the room builtins while run-time copies live.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Code_Colours.h"
#include "instance/Instance_List.h"
#include "room/Layer_Types.h"

class CCode;
class CInstance;
class CPhysicsWorld;
class IBuffer;

constexpr int32_t ROOM_SLOT_COUNT = 8;

// One legacy background slot.
struct RoomBackground {
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;
    float x = 0, y = 0;
    bool htiled = true, vtiled = true;
    float hspeed = 0, vspeed = 0;
    float xscale = 1, yscale = 1;
    uint32_t blend = c_white;
    float alpha = 1;

    void Write(IBuffer* buffer) const;
    bool Read(IBuffer* buffer);  // false when the record is cut short
    bool operator==(const RoomBackground&) const = default;
};

// One view slot. The surface id belongs to the slot, not to the room's settings: copies and
// resets leave it alone.
struct RoomView {
    bool visible = false;
    float xview = 0, yview = 0, wview = 640, hview = 480;
    int32_t xport = 0, yport = 0, wport = 640, hport = 480;
    float angle = 0;
    int32_t hborder = 32, vborder = 32;
    int32_t hspeed = -1, vspeed = -1;  // -1: unlimited
    int32_t object = -1;               // object index or instance id followed; -1 none
    int32_t surfaceId = -1;
    int32_t camera = -1;

    // The view rectangle is written as whole numbers; the camera is not written.
    void Write(IBuffer* buffer) const;
    bool Read(IBuffer* buffer);
    bool operator==(const RoomView&) const = default;
};

// One legacy tile of a run-time room.
struct RoomTile {
    float x = 0, y = 0;
    int32_t background = -1;
    int32_t left = 0, top = 0, width = 0, height = 0;  // source rectangle in the background
    float depth = 0;
    int32_t id = 0;
    float xscale = 1, yscale = 1;
    uint32_t blend = c_white;
    float alpha = 1;
    bool visible = true;

    void Write(IBuffer* buffer) const;
    bool Read(IBuffer* buffer);
    bool operator==(const RoomTile&) const = default;
};

// One instance the room creates on entry.
struct RoomInstanceRecord {
    int32_t x = 0, y = 0;
    int32_t object = -1;  // negative: skipped
    int32_t id = 0;
    int32_t creationCode = -1;  // position in the code table; -1 none
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xFFFFFFFF;  // low 24 bits blend, top byte alpha
    float rotation = 0;
};

// Blend and alpha of a record colour: its low 24 bits and its top byte.
inline uint32_t Room_BlendOf(uint32_t colour) { return colour & 0xFFFFFF; }
inline float Room_AlphaOf(uint32_t colour) { return float(colour >> 24) / 255.0f; }

// One tile the room builds on entry.
struct RoomTileRecord {
    int32_t x = 0, y = 0;
    int32_t background = -1;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t depth = 0;
    int32_t id = 0;
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xFFFFFFFF;  // low 24 bits blend, top byte alpha
};

class CRoom : public InstanceWorld {
public:
    CRoom() = default;
    // Deletes every instance of both lists (each off its layer and out of the id map) and the
    // physics world; the creation code when this room made it.
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // Back to the defaults, deleting the instances and tiles. The name, the owns-record flag,
    // the gravity and scale, the physics world and every view's surface id stay.
    void Clear();
    // An own, empty set of instance and tile records (rooms made at run time).
    void MakeEmptyRecord();

    // Fills this room from a template. A room that owns its record takes a copy of the
    // template's records. With `create`, the template's instance records become live instances
    // (keeping their ids, listed in creationIds) and its tile records become tiles; without, a
    // room that does not own a record takes the template's tiles as they stand. The template's
    // own live instances are copied in either case. A null template leaves the defaults.
    void CreateFromTemplate(const CRoom* source, bool create);
    // Unbound copies of the template's layers, and clones of its views' cameras in place of the
    // views' own.
    void CloneLayersAndCameras(const CRoom& source);

    // New instances with the next instance id, inserted by depth, entered in the id map, on a
    // layer and in the collision tree. No event runs; the caller performs the create event.
    CInstance* CreateInstance(float x, float y, int32_t object);
    CInstance* CreateInstanceAtDepth(float x, float y, int32_t depth, int32_t object);
    // The same at the layer's depth, put on the room's layer of that id instead of one chosen by
    // depth. A room without that layer (one of an image without layers) leaves the instance
    // marked with the layer id it was made for.
    CInstance* CreateInstanceOnLayer(float x, float y, int32_t object, int32_t layerId, float depth);
    // Takes one instance out of the room (its layer, the id map, its list) and deletes it.
    void RemoveInstance(CInstance* instance);
    // Deletes the destroyed instances of the active list; the collision tree is dropped and
    // rebuilt around the purge when more than 250 were destroyed since the last one.
    void RemoveDeadInstances();
    // Moves instances between the lists by their deactivated flag, keeping their object lists
    // in step. Layers, the collision tree and the id map are left alone.
    void UpdateActiveLists();
    // Once a frame: each layer's clock, scrolling, the image index of its background and sprite
    // elements and the frame of its tilemaps.
    void UpdateLayers();
    void ScrollBackgrounds();
    void ClearActive();
    void ClearDeactivated();

    // ---- legacy tiles (Room_Tile.cpp) ----
    // By id: the tile found last first; -1 when none has the id.
    int32_t FindTile(int32_t id);
    // Appends a copy with the next tile id; its index.
    int32_t AddTile(const RoomTile& tile);
    // An index outside the array does nothing.
    void DeleteTile(int32_t index);
    // Deepest first, keeping the order of equal depths.
    void SortTiles();
    // The tiles of one depth (compared as 32-bit floats) hidden, shown, moved, re-layered or
    // removed; with a point, those whose rectangle holds it (right and bottom edges outside).
    void HideTileLayer(float depth);
    void ShowTileLayer(float depth);
    void ShiftTileLayer(float depth, float dx, float dy);
    void SetTileLayerDepth(float depth, float newDepth);
    void DeleteTileLayer(float depth);
    void DeleteTilesAt(float depth, float x, float y);
    // Of the tiles of that depth holding the point, the one whose centre is nearest (the earlier
    // on a tie); -1 when none.
    int32_t FindTileAt(float depth, float x, float y) const;

    // A new instance record with the next instance id; returns the id.
    int32_t AddInstanceRecord(float x, float y, int32_t object);
    // A new tile record with the next tile id; returns the id.
    int32_t AddTileRecord(const RoomTileRecord& tile);
    void ClearTileRecords() { tileRecords.clear(); }

    // The saved-game record of the room: settings, slots, tiles and both instance lists.
    void Serialise(IBuffer* buffer);
    // Reads a record into a newly constructed room. The instances of the current room join the
    // id map and their layers. False for a record cut short or counting more entries than the
    // bytes left could hold; what was read stays in the room.
    bool Deserialise(IBuffer* buffer, bool current);

    std::string name;
    std::string caption;
    int32_t width = 640, height = 480;
    uint32_t colour = c_silver;
    bool showColour = true;
    RoomBackground backgrounds[ROOM_SLOT_COUNT];
    bool viewsEnabled = false;
    bool clearViewBackground = false;
    bool clearDisplay = false;
    RoomView views[ROOM_SLOT_COUNT];
    std::string creationCodeText;
    CCode* creationCode = nullptr;  // shared with the run-time copies; the resource deletes it
    bool ownsCreationCode = false;
    bool physics = false;
    int32_t gravityX = 0, gravityY = 0;
    float pixelsToMetres = 0;
    std::vector<int32_t> creationIds;  // ids of the instances made from records at entry
    std::vector<RoomTile> tiles;
    int32_t lastTileIndex = -1;  // the tile FindTile found last

    // The record: a resource's instance and tile records, or a copy that the room owns.
    bool hasRecord = false;
    bool ownsRecord = false;
    bool hasTileList = false;  // the record names a tile list (possibly empty)
    std::vector<RoomInstanceRecord> instanceRecords;
    std::vector<RoomTileRecord> tileRecords;

    RoomLayers layers;

private:
    CInstance* PlaceNewInstance(CInstance* instance);
    void CreateRecordInstances(const CRoom& source);
    void CopyTemplateInstances(const CRoom& source);
};

// The current run-time room (none before the first room) and its index. The instance layer sees
// the same room as World_Current; Room_SetCurrent keeps the two one.
inline CRoom* Room_Current() { return static_cast<CRoom*>(World_Current); }
inline void Room_SetCurrent(CRoom* room) { World_Current = room; }
extern int32_t Room_CurrentIndex;
