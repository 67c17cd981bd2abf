/*
 * Turns a list of objects into a game image in memory, starts the runner on it and records the
 * collision events that run. BuildImage gives each event a code index, and the function at that
 * index in kFunctions logs under the name stored there, then calls the test's hook. Names, log,
 * hook and link record are globals because compiled events are plain functions, so only one
 * CollisionGame may be alive at a time.
 */
#include "Test_CollisionGame.h"

#include <array>
#include <utility>

#include "common/Test_InProcess.h"
#include "core/Code_LinkInfo.h"
#include "core/Code_Support.h"
#include "image/Image_OptionsChunk.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "room/Room_Run.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_Image.h"
#include "writer/Writer_Objects.h"

namespace collisiontest {

namespace {

// Limits the collision events of all objects of a game together, since each takes its own name and
// function.
constexpr int32_t kMaxEvents = 16;

// What each code index logs as: "<object>><other object>".
std::array<std::string, kMaxEvents> g_codeNames;
std::vector<std::string> g_log;
std::function<void(CInstance*, CInstance*)> g_hook;

// The code index is a template argument because a plain function pointer can't carry it.
template <int32_t Code>
void Logged(CInstance* self, CInstance* other) {
    g_log.push_back(g_codeNames[Code] + " " + std::to_string(self->id) + " " +
                    std::to_string(other ? other->id : -4));
    if (g_hook) g_hook(self, other);
}

template <size_t... Codes>
constexpr std::array<CompiledFunctionEntry, kMaxEvents> MakeFunctions(std::index_sequence<Codes...>) {
    return {CompiledFunctionEntry{"collision_event", nullptr, Logged<int32_t(Codes)>}...};
}
const std::array<CompiledFunctionEntry, kMaxEvents> kFunctions = MakeFunctions(std::make_index_sequence<kMaxEvents>());
GameCodeLinkInfo g_link;

std::vector<uint8_t> BuildImage(const std::vector<GameObject>& objects, bool tree) {
    qxwriter::ImageWriter writer;
    qxwriter::HeaderInfo header;
    header.displayName = "";
    header.roomOrder = {0};
    qxwriter::AddHeaderChunk(writer, header);
    qxwriter::OptionsInfo options;
    options.bits = tree ? kOptionCollisionTree : 0;
    qxwriter::AddOptionsChunk(writer, options);
    std::vector<std::optional<qxwriter::ObjectInfo>> infos;
    int32_t code = 0;
    for (const GameObject& object : objects) {
        qxwriter::ObjectInfo info;
        info.name = object.name;
        info.solid = object.solid;
        info.parent = object.parent;
        // Codes count on across objects: collidesWith lists {1, 2} and {0} give codes 0 and 1,
        // then 2.
        for (int32_t other : object.collidesWith) {
            g_codeNames[size_t(code)] = object.name + ">" + objects[size_t(other)].name;
            info.events[ev_collision].push_back({uint32_t(other), {code++}});
        }
        infos.push_back(info);
    }
    qxwriter::AddObjectChunk(writer, infos, header.version);
    writer.AddStringChunk();
    return writer.Build();
}

}  // namespace

// The log and hook outlive a game, so they are cleared before events can run.
CollisionGame::CollisionGame(std::vector<GameObject> objects, bool tree) {
    g_log.clear();
    g_hook = nullptr;
    image_ = BuildImage(objects, tree);
    g_link = looptest::LinkRecord(image_, kFunctions.data(), kMaxEvents);
    started_ = looptest::StartRunner("collisions -headless", &g_link) && Room_Current() && Option_CollisionTree() == tree;
    sprite_ = looptest::AddBoxSprite(16);
}

CollisionGame::~CollisionGame() {
    // Dropped first, so no event during shutdown reaches the test's hook.
    g_hook = nullptr;
    looptest::StopRunner();
}

CInstance* CollisionGame::Make(int32_t object, float x, float y) {
    CInstance* instance = Room_Current()->CreateInstance(x, y, object);
    instance->SetSpriteIndex(sprite_);
    return instance;
}

std::vector<std::string> CollisionGame::TakeLog() { return std::exchange(g_log, {}); }

void CollisionGame::OnEvent(std::function<void(CInstance*, CInstance*)> hook) { g_hook = std::move(hook); }

void CollisionGame::Frames(int32_t count) { looptest::RunFrames(count); }

}  // namespace collisiontest
