/*
 * Turns a GameSpec into a data image plus a table of compiled routines, and lets tests watch those
 * routines run. Code names get indices while the image is built, and the routine at the same index
 * in the pool stands for that code. When the runner calls it, the call goes through RunCode to the
 * current LoopGame, which logs it and runs the test's hook. The current game is a single global
 * pointer, so games must live one after another.
 */
#include "common/Test_LoopGame.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "core/Code_Builtins.h"
#include "core/Code_LinkInfo.h"
#include "core/Code_Support.h"
#include "instance/Instance_Core.h"
#include "instance/Object_Resource.h"
#include "room/Room_Run.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_ChunksCode.h"
#include "writer/Writer_Objects.h"

namespace looptest {

namespace {

// The most distinct code names one game may have, as each needs a routine instantiated at compile
// time.
constexpr size_t kRoutines = 96;
LoopGame* g_game = nullptr;

// A compiled routine gets no code index from its caller, so each index needs a function of its own
// with the number baked in.
template <size_t K>
void Routine(CInstance* self, CInstance* other) {
    RunCode(int32_t(K), self, other);
}

// The same code run as a script: the result stays as the caller passed it.
template <size_t K>
ScriptValue& ScriptRoutine(CInstance* self, CInstance* other, ScriptValue& result, int32_t, ScriptValue**) {
    RunCode(int32_t(K), self, other);
    return result;
}

// Expands 0 to 95 in order, so that element K is the routine that reports code K.
template <size_t... K>
constexpr std::array<CompiledEventRoutine, sizeof...(K)> MakeRoutines(std::index_sequence<K...>) {
    return {Routine<K>...};
}
template <size_t... K>
constexpr std::array<CompiledScriptRoutine, sizeof...(K)> MakeScriptRoutines(std::index_sequence<K...>) {
    return {ScriptRoutine<K>...};
}
constexpr std::array<CompiledEventRoutine, kRoutines> kRoutinePool = MakeRoutines(std::make_index_sequence<kRoutines>());
constexpr std::array<CompiledScriptRoutine, kRoutines> kScriptPool =
    MakeScriptRoutines(std::make_index_sequence<kRoutines>());

std::string EventCodeName(const ObjectSpec& object, const EventSpec& event) {
    return object.name + "_" + std::to_string(event.type) + "_" + std::to_string(event.subtype);
}

// The position in the spec serves as the object index because Build writes the objects in that
// same order. With a repeated name the first one wins.
int32_t ObjectIndex(const GameSpec& spec, const std::string& name) {
    for (size_t i = 0; i < spec.objects.size(); ++i)
        if (spec.objects[i].name == name) return int32_t(i);
    throw std::runtime_error("no object " + name);
}

}  // namespace

// Does nothing when no game is alive.
void RunCode(int32_t code, CInstance* self, CInstance* other) {
    if (g_game) g_game->Run(code, self, other);
}

// Owns all that the link record points to: the names, the function table and the image. They must
// stay unchanged once Build has made the record.
struct LoopGame::Impl {
    std::vector<std::string> codeNames;
    std::vector<CompiledFunctionEntry> functions;
    std::vector<uint8_t> image;
    GameCodeLinkInfo link{};

    // A name used twice keeps its first index, so two instances with the same creation code name
    // share one routine, its log text and its hook.
    int32_t AddCode(const std::string& name) {
        for (size_t i = 0; i < codeNames.size(); ++i)
            if (codeNames[i] == name) return int32_t(i);
        codeNames.push_back(name);
        return int32_t(codeNames.size() - 1);
    }
    int32_t CodeOrNone(const std::string& name) { return name.empty() ? -1 : AddCode(name); }

    void Build(const GameSpec& spec) {
        qxwriter::ImageWriter writer;
        qxwriter::HeaderInfo header;
        header.displayName = spec.displayName;
        header.majorVersion = spec.majorVersion;
        header.infoFlags = spec.infoFlags;
        for (size_t i = 0; i < spec.rooms.size(); ++i) header.roomOrder.push_back(uint32_t(i));
        // The header carries the highest instance id of all the rooms: ids 100001 and 100007 give
        // 100007.
        for (const RoomSpecNamed& room : spec.rooms)
            for (const InstanceSpec& instance : room.instances)
                header.lastInstanceId = std::max(header.lastInstanceId, uint32_t(instance.id));
        qxwriter::AddHeaderChunk(writer, header);
        const auto code = [this](const std::string& name) { return AddCode(name); };
        // Codes that this hook asks for take the lowest indices, ahead of those of objects and
        // rooms.
        if (spec.leadingChunks) spec.leadingChunks(writer, code);

        std::vector<std::optional<qxwriter::ObjectInfo>> objects;
        for (const ObjectSpec& object : spec.objects) {
            qxwriter::ObjectInfo info;
            info.name = object.name;
            info.parent = object.parent;
            info.persistent = object.persistent;
            info.depth = object.depth;
            info.visible = object.visible;
            for (const EventSpec& event : object.events) {
                qxwriter::ObjectEventInfo record;
                record.subtype = uint32_t(event.subtype);
                if (event.withCode) record.actionCodes.push_back(AddCode(EventCodeName(object, event)));
                // An event type beyond the writer's event lists throws here instead of writing out
                // of bounds.
                info.events.at(size_t(event.type)).push_back(record);
            }
            objects.push_back(info);
        }
        qxwriter::AddObjectChunk(writer, objects, header.version);

        std::vector<RoomSpec> rooms;
        for (const RoomSpecNamed& named : spec.rooms) {
            RoomSpec room;
            room.name = named.name;
            room.width = named.width;
            room.height = named.height;
            room.speed = named.speed;
            room.persistent = named.persistent;
            room.creationCode = CodeOrNone(named.code);
            room.flags = named.flags;
            room.views = named.views;
            room.layerFormat = named.layerFormat;
            room.layers = named.layers;
            for (const InstanceSpec& instance : named.instances)
                room.instances.push_back(
                    {instance.x, instance.y, ObjectIndex(spec, instance.object), instance.id, CodeOrNone(instance.code)});
            rooms.push_back(room);
        }
        AddRoomChunk(writer, rooms, header.version);
        if (!spec.scripts.empty()) {
            std::vector<std::optional<qxwriter::ScriptInfo>> scripts;
            // A script's code has the script's own name, so a hook set under that name runs when
            // the script is called.
            for (const std::string& name : spec.scripts) scripts.push_back(qxwriter::ScriptInfo{name, uint32_t(AddCode(name))});
            qxwriter::AddScriptChunk(writer, scripts);
        }
        if (spec.chunks) spec.chunks(writer, code);
        writer.AddStringChunk();
        image = writer.Build();

        if (codeNames.size() > kRoutines) throw std::runtime_error("too many codes for the routine pool");
        // Filled only after the last AddCode: growing `codeNames` could move its strings and leave
        // the `c_str()` pointers dangling. Both pools are read at the same index, so a code can be
        // called as an event or as a script.
        for (size_t i = 0; i < codeNames.size(); ++i)
            functions.push_back({codeNames[i].c_str(), kScriptPool[i], kRoutinePool[i]});
        // Taken last, since `functions.data()` may change while entries are added.
        link = LinkRecord(image, functions.data(), int32_t(functions.size()));
    }
};

LoopGame::LoopGame(GameSpec spec) : spec_(std::move(spec)), impl_(std::make_unique<Impl>()) {
    impl_->Build(spec_);
    g_game = this;
}

// The runner stops while the game is still current, so codes that run during the shutdown still
// reach the log and the hooks.
LoopGame::~LoopGame() {
    StopRunner();
    g_game = nullptr;
}

bool LoopGame::Start() { return StartRunner(spec_.commandLine, &impl_->link); }

int32_t LoopGame::Frames(int32_t count) { return RunFrames(count); }

// Leaves an empty log behind, so each call returns only what ran since the one before.
std::vector<std::string> LoopGame::TakeLog() { return std::exchange(log_, {}); }

int32_t LoopGame::Code(const std::string& name) const {
    for (size_t i = 0; i < impl_->codeNames.size(); ++i)
        if (impl_->codeNames[i] == name) return int32_t(i);
    return -1;
}

const GameCodeLinkInfo& LoopGame::Link() const { return impl_->link; }

// Logs before it looks for a hook, so codes without one show up too, and a hook that runs further
// codes gets its own entry ahead of theirs. A null `self` is logged as -1.
void LoopGame::Run(int32_t code, CInstance* self, CInstance* other) {
    const std::string& name = impl_->codeNames.at(size_t(code));
    log_.push_back(name + " " + std::to_string(self ? self->id : -1));
    auto hook = hooks_.find(name);
    if (hook != hooks_.end()) hook->second(self, other);
}

// Throws for an unknown name. Arguments are passed as reals, and a result of any other kind comes
// back as 0.
double CallBuiltin(const char* name, CInstance* self, CInstance* other, std::vector<double> args) {
    int32_t id = -1;
    if (!Code_Function_Find(name, id)) throw std::runtime_error(std::string("no builtin ") + name);
    std::vector<ScriptValue> values;
    for (double arg : args) values.push_back(ScriptValue::FromReal(arg));
    // Pointers are collected in a second pass because `values` may move its elements while it
    // grows.
    std::vector<ScriptValue*> pointers;
    for (ScriptValue& value : values) pointers.push_back(&value);
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    Code_CallBuiltin(self, other, result, int32_t(pointers.size()), id, pointers.data());
    // Read before the payload is released.
    const double real = result.Kind() == VALUE_REAL ? result.real : 0;
    result.FreePayload();
    return real;
}

// Matches the exact object index, so instances of child objects are left out, as are marked and
// deactivated ones. Without a current room the list is empty.
std::vector<CInstance*> InstancesOf(const std::string& object) {
    std::vector<CInstance*> found;
    const int32_t index = Object_Find(object.c_str());
    for (CInstance* i = Room_Current() ? Room_Current()->active.head : nullptr; i; i = i->m_pNext)
        if (i->object_index == index && !i->marked && !i->deactivated) found.push_back(i);
    return found;
}

}  // namespace looptest
