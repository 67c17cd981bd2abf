// A compiled test game run by the real runner in-process: its objects, rooms and code are built
// into a data image with the writer and handed over through a link record, as the game's own are.
// Every event and creation code is a compiled routine that logs "<code name> <self id>" and then
// runs the hook a test gave for that code name, the way compiled code calls into the runtime.
//
// Code names: an object's event is "<object>_<type>_<subtype>"; room and instance creation codes
// and scripts are named by the test.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/Test_DataImageSupport.h"
#include "common/Test_InProcess.h"
#include "core/Value_Script.h"
#include "common/Test_LoopRooms.h"
#include "writer/Writer_Image.h"

class CInstance;
struct GameCodeLinkInfo;

namespace looptest {

struct EventSpec {
    int32_t type;
    int32_t subtype;
    bool withCode = true;  // false: the event record has no actions
};

struct ObjectSpec {
    ObjectSpec(std::string name, std::vector<EventSpec> events, int32_t parent = -100, bool persistent = false,
               int32_t depth = 0)
        : name(std::move(name)), events(std::move(events)), parent(parent), persistent(persistent), depth(depth) {}

    std::string name;
    std::vector<EventSpec> events;
    int32_t parent;
    bool persistent;
    int32_t depth;
    bool visible = true;
};

struct InstanceSpec {
    InstanceSpec(int32_t x, int32_t y, std::string object, int32_t id, std::string code = "")
        : x(x), y(y), object(std::move(object)), id(id), code(std::move(code)) {}

    int32_t x, y;
    std::string object;
    int32_t id;
    std::string code;  // creation code; empty: none
};

struct RoomSpecNamed {
    std::string name;
    int32_t speed = 30;
    bool persistent = false;
    std::string code;  // creation code; empty: none
    std::vector<InstanceSpec> instances;
    int32_t width = 640, height = 480;
    uint16_t flags = 0;  // bit 0 views enabled
    std::vector<qxwriter::RoomViewInfo> views{};
    bool layerFormat = false;
    std::vector<qxwriter::RoomLayerInfo> layers{};
};

// Adds chunks of a test's own to the image; `code` gives the code index of a code name (made
// when new), for the event records the chunks carry.
using ChunkHook = std::function<void(qxwriter::ImageWriter& writer, const std::function<int32_t(const std::string&)>& code)>;

struct GameSpec {
    std::vector<ObjectSpec> objects;
    std::vector<RoomSpecNamed> rooms;  // the room order is the rooms in this order
    std::vector<std::string> scripts;  // compiled scripts by index; each is a code of its own name
    ChunkHook chunks;
    ChunkHook leadingChunks;  // right after the header, before the objects and rooms
    std::string displayName = "loop game";
    std::string commandLine = "runner";
    uint32_t majorVersion = 1;  // 2: the layer format
    uint32_t infoFlags = 0;     // the header's (0x10 keeps the aspect ratio)
};

using Hook = std::function<void(CInstance* self, CInstance* other)>;

// What every compiled routine of the game calls: logs the code and runs its hook.
void RunCode(int32_t code, CInstance* self, CInstance* other);

class LoopGame {
public:
    explicit LoopGame(GameSpec spec);
    // Ends the game if it runs, shuts the runner down and resets every module.
    ~LoopGame();
    LoopGame(const LoopGame&) = delete;
    LoopGame& operator=(const LoopGame&) = delete;

    // Hooks are taken by code name; set them before Start for events that run at start.
    void On(const std::string& code, Hook hook) { hooks_[code] = std::move(hook); }
    // Starts the runner in-process as the entry does: tables, start-up steps, first room. False
    // when start-up stopped early.
    bool Start();
    // Runs up to `count` frames (without the frame wait) while the game runs; how many ran.
    int32_t Frames(int32_t count);

    // The codes run since the last Take, each as "<code name> <self id>".
    std::vector<std::string> TakeLog();
    std::string Console() const { return console_.Text(); }
    int32_t Code(const std::string& name) const;
    const GameCodeLinkInfo& Link() const;

private:
    struct Impl;
    void Run(int32_t code, CInstance* self, CInstance* other);
    friend void RunCode(int32_t code, CInstance* self, CInstance* other);

    GameSpec spec_;
    std::map<std::string, Hook> hooks_;
    std::vector<std::string> log_;
    std::unique_ptr<Impl> impl_;
    qxtest::ConsoleCapture console_;
};

// Calls a builtin through the call gate, as compiled code does; the result is released.
double CallBuiltin(const char* name, CInstance* self, CInstance* other, std::vector<double> args);
// The current room's live instances of an object, in list order.
std::vector<CInstance*> InstancesOf(const std::string& object);

}  // namespace looptest
