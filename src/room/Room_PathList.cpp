// The path list and the "PATH" chunk reader.
#include "core/Error_Runtime.h"
#include "image/Image_Data.h"
#include "room/Room_Path.h"
#include "room/Room_ResourceList.h"

namespace {

// A record must have at least this many bytes between its offset and the chunk's end, or the load
// stops before reading its name.
constexpr uint32_t kRecordHeaderBytes = 20;
constexpr const char* kNewName = "__newpath";

ResourceList<CPath> g_paths;

}  // namespace

void Path_RegisterChunkReader() { Runner_SetChunkHandler("PATH", {Path_Load, Path_FreeAll}); }

void Path_Load(ImageReader& body) {
    // The chunk reader passed third goes unused: the list has already taken the name from the
    // record, and the path reads on from there.
    g_paths.Load(body, kRecordHeaderBytes, "PATH record",
                 [](CPath& path, ImageReader& record, const ImageReader&) { path.Load(record); });
}

void Path_FreeAll() { g_paths.Clear(); }

void Path_ClearList() { Path_FreeAll(); }

int32_t Path_Number() { return g_paths.Number(); }

bool Path_Exists(int32_t index) { return g_paths.Data(index) != nullptr; }

CPath* Path_Data(int32_t index) { return g_paths.Data(index); }

const char* Path_Name(int32_t index) { return g_paths.Name(index); }

int32_t Path_Find(const char* name) { return g_paths.Find(name); }

// Emptied slots still count, so with three slots, one of them deleted, the new path gets index 3
// and the name "__newpath3".
int32_t Path_Add() { return g_paths.Add(std::make_unique<CPath>(), kNewName); }

int32_t Path_Duplicate(int32_t index) {
    const CPath* source = Path_Data(index);
    if (!source) return -1;
    auto copy = std::make_unique<CPath>();
    copy->CopyFrom(*source);
    return g_paths.Add(std::move(copy), kNewName);
}

bool Path_Assign(int32_t target, int32_t source) {
    const CPath* from = Path_Data(source);
    // The source must hold a path, but the target may be an emptied slot, which is filled again
    // below.
    if (!from || !g_paths.InRange(target)) return false;
    // Tested after the source, so assigning an empty slot to itself returns false without the
    // error.
    if (target == source) {
        Error_ReportRuntime("ERROR: Can not assign a path to itself!", false);
        return false;
    }
    auto& slot = g_paths.At(target);
    if (!slot.item) slot.item = std::make_unique<CPath>();
    // Copies into the existing object, so pointers to the target path stay valid, and the slot's
    // name is left alone.
    slot.item->CopyFrom(*from);
    return true;
}

bool Path_Delete(int32_t index) { return g_paths.Delete(index); }
