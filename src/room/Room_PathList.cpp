// The path list and the "PATH" chunk reader.
#include <memory>
#include <string>
#include <vector>

#include "core/Error_Runtime.h"
#include "core/Format_Number.h"
#include "image/Image_Data.h"
#include "image/Image_Reader.h"
#include "room/Room_Path.h"

namespace {

constexpr uint32_t kRecordHeaderBytes = 20;

struct PathSlot {
    std::unique_ptr<CPath> path;  // null: an empty slot
    std::string name;
};

std::vector<PathSlot> g_paths;

const PathSlot* Present(int32_t index) {
    if (index < 0 || size_t(index) >= g_paths.size()) return nullptr;
    const PathSlot& slot = g_paths[size_t(index)];
    return slot.path ? &slot : nullptr;
}

int32_t AddSlot(std::unique_ptr<CPath> path) {
    const auto index = int32_t(g_paths.size());
    g_paths.push_back({std::move(path), Format_Printf("__newpath%d", index)});
    return index;
}

}  // namespace

void Path_RegisterChunkReader() { Runner_SetChunkHandler("PATH", {Path_Load, Path_FreeAll}); }

void Path_Load(ImageReader& body) {
    Path_FreeAll();
    const uint32_t count = body.U32();
    if (!body.Fits(count, 4, "PATH offsets")) return;
    std::vector<PathSlot> slots(count);
    for (PathSlot& slot : slots) {
        const uint32_t at = body.U32();
        if (at == 0) continue;
        ImageReader record = body.View(at, body.End() - std::min(at, body.End()), "PATH record");
        if (!record.Fits(1, kRecordHeaderBytes, "PATH record")) return;
        const char* name = record.String();
        slot.name = name ? name : "";
        slot.path = std::make_unique<CPath>();
        slot.path->Load(record);
        if (!body.Ok()) return;
    }
    g_paths = std::move(slots);
}

void Path_FreeAll() { g_paths.clear(); }

void Path_ClearList() { Path_FreeAll(); }

int32_t Path_Number() { return int32_t(g_paths.size()); }

bool Path_Exists(int32_t index) { return Present(index) != nullptr; }

CPath* Path_Data(int32_t index) {
    const PathSlot* slot = Present(index);
    return slot ? slot->path.get() : nullptr;
}

const char* Path_Name(int32_t index) {
    const PathSlot* slot = Present(index);
    return slot ? slot->name.c_str() : "<undefined>";
}

int32_t Path_Find(const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < g_paths.size(); ++i)
        if (g_paths[i].path && g_paths[i].name == name) return int32_t(i);
    return -1;
}

int32_t Path_Add() { return AddSlot(std::make_unique<CPath>()); }

int32_t Path_Duplicate(int32_t index) {
    const CPath* source = Path_Data(index);
    if (!source) return -1;
    auto copy = std::make_unique<CPath>();
    copy->CopyFrom(*source);
    return AddSlot(std::move(copy));
}

bool Path_Assign(int32_t target, int32_t source) {
    const CPath* from = Path_Data(source);
    if (!from || target < 0 || size_t(target) >= g_paths.size()) return false;
    if (target == source) {
        Error_ReportRuntime("ERROR: Can not assign a path to itself!", false);
        return false;
    }
    PathSlot& slot = g_paths[size_t(target)];
    if (!slot.path) slot.path = std::make_unique<CPath>();
    slot.path->CopyFrom(*from);
    return true;
}

bool Path_Delete(int32_t index) {
    if (!Present(index)) return false;
    g_paths[size_t(index)] = PathSlot{};
    return true;
}
