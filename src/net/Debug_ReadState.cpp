#include "net/Debug_ReadState.h"

#include <algorithm>

#include "core/Value_Script.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "net/Debug_ReadInstance.h"
#include "net/Debug_Values.h"
#include "net/Debug_Wire.h"

namespace {

constexpr int32_t kArrayWindow = 10;

// The entry count of a request whose entries take `entryBytes` each. A count the request cannot
// hold is forged: the request is read to its end, which marks it bad, and nothing is answered.
bool ReadCount(DebugRequest& request, int32_t entryBytes, uint32_t& n) {
    n = request.U32();
    if (request.Ok() && int64_t(n) * entryBytes <= request.Left()) return true;
    while (request.Ok()) request.U64();
    return false;
}

// The rows to send of an array of `rows` asked from row `first`: from a row on, what is left of
// at most ten; from a negative row, the whole array when it has at most ten rows, else none.
void ArrayWindow(int32_t rows, int32_t first, int32_t& start, int32_t& count) {
    if (first >= 0) {
        start = first;
        count = first >= rows ? 0 : std::min(rows - first, kArrayWindow);
        return;
    }
    start = 0;
    count = rows <= kArrayWindow ? rows : 0;
}

void WriteArray(DebugReply& reply, uint64_t reference, int32_t first) {
    const ScriptArray* array = Debug_FindArray(reference);
    const int32_t rows = array ? array->rowCount : 0;
    int32_t start = 0, count = 0;
    ArrayWindow(rows, first, start, count);
    reply.U64(reference);
    reply.U32(uint32_t(rows));
    reply.U32(uint32_t(start));
    reply.U32(uint32_t(count));
    for (int32_t r = start; r < start + count; ++r) {
        const ScriptArrayRow& row = array->rows[r];
        reply.U32(uint32_t(row.length));
        for (int32_t k = 0; k < row.length; ++k) Debug_WriteValue(reply, row.items[k]);
    }
}

}  // namespace

void Debug_CmdInstances(DebugReply& reply, DebugRequest& request) {
    uint32_t n = 0;
    if (!ReadCount(request, 4, n)) return;
    reply.U32(n);
    for (uint32_t k = 0; k < n; ++k) {
        const int32_t id = request.S32();
        CInstance* instance = Instance_FindById(id);
        reply.U32(uint32_t(id));
        reply.U32(instance ? 1 : 0);
        if (instance) Debug_WriteInstance(reply, instance);
    }
}

void Debug_CmdObjects(DebugReply& reply, DebugRequest& request) {
    uint32_t n = 0;
    if (!ReadCount(request, 8, n)) return;
    reply.U32(n);
    for (uint32_t k = 0; k < n; ++k) {
        const uint64_t reference = request.U64();
        QxObjectBase* object = Debug_FindObject(reference);
        reply.U64(reference);
        reply.U32(object ? 1 : 0);
        if (object) Debug_WriteObjectProperties(reply, object);
    }
}

void Debug_CmdArrays(DebugReply& reply, DebugRequest& request) {
    uint32_t n = 0;
    if (!ReadCount(request, 12, n)) return;
    Debug_SweepHandles();
    reply.U32(n);
    for (uint32_t k = 0; k < n; ++k) {
        const uint64_t reference = request.U64();
        WriteArray(reply, reference, request.S32());
    }
}
