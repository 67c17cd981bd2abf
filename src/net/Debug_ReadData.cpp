#include "net/Debug_ReadData.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Console.h"
#include "data/Buffer_Table.h"
#include "data/DS_Grid.h"
#include "data/DS_List.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"
#include "data/DS_Sequence.h"
#include "net/Debug_Values.h"
#include "net/Debug_Wire.h"
#include "render/GR_Batch.h"
#include "render/GR_ReadBack.h"
#include "render/GR_ScreenRead.h"
#include "render/GR_Surface.h"
#include "render/GR_Texture.h"

namespace {

constexpr uint32_t kMissing = 0xFFFFFFFFu;

// The window of a dump: from a start at or above 0, what is left of the structure up to `window`
// items; from a negative start, everything from 0 when it fits in the window, else nothing.
int32_t WindowCount(int32_t size, int32_t& start, int32_t window) {
    if (start < 0) {
        start = 0;
        return size <= window ? size : 0;
    }
    return std::clamp(size - start, 0, window);
}

// u32 size and u32 count, the count of the window from `start` (moved to 0 when negative).
int32_t Debug_WriteRangeCount(DebugReply& reply, int32_t size, int32_t& start) {
    const int32_t count = WindowCount(size, start, DEBUG_DS_WINDOW);
    reply.U32(uint32_t(size));
    reply.U32(uint32_t(count));
    return count;
}

// The n-th entry of a map in iteration order, or null.
const DS_MapNode* MapNodeAt(const CDS_Map& map, int32_t n) {
    const DS_MapNode* node = map.First();
    for (; node && n > 0; --n) node = map.Next(node);
    return node;
}

void DumpMap(DebugReply& reply, const CDS_Map& map, int32_t start) {
    const int32_t count = Debug_WriteRangeCount(reply, map.Size(), start);
    const DS_MapNode* node = MapNodeAt(map, start);
    for (int32_t i = 0; i < count; ++i) {
        if (!node) {
            dbg_printf("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", map.Size(), start, count);
            continue;
        }
        Debug_WriteValue(reply, node->value.key);
        Debug_WriteValue(reply, node->value.value);
        node = map.Next(node);
    }
}

// Items of a list, stack or queue through the kind's own accessor.
template <typename Structure, typename At>
void DumpItems(DebugReply& reply, const Structure& s, int32_t start, At at) {
    const int32_t count = Debug_WriteRangeCount(reply, s.Size(), start);
    for (int32_t i = start; i < start + count; ++i) Debug_WriteValue(reply, *at(s, i));
}

// The priority's payload as the f64 the debugger shows. A payload that is a reference goes as 0:
// no heap address leaves the process.
double PriorityPayload(const ScriptValue& priority) {
    switch (priority.Kind()) {
    case VALUE_STRING:
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_OBJECT: return 0.0;
    default: {
        double payload;
        std::memcpy(&payload, &priority.i64, sizeof payload);
        return payload;
    }
    }
}

void DumpPriority(DebugReply& reply, const CDS_Priority& queue, int32_t start) {
    const int32_t count = Debug_WriteRangeCount(reply, queue.Size(), start);
    for (int32_t i = start; i < start + count; ++i) {
        Debug_WriteValue(reply, *queue.ValueAt(i));
        reply.F64(PriorityPayload(*queue.PriorityAt(i)));
    }
}

// A whole grid when its cells fit the window, else one column. A column at or past the width
// has no cells to send: it goes as 0 columns.
void DumpGrid(DebugReply& reply, const CDS_Grid& grid, int32_t start) {
    const int32_t width = grid.Width();
    const int32_t height = grid.Height();
    int32_t columns = 1;
    if (start < 0) {
        start = 0;
        columns = int64_t(width) * height <= DEBUG_GRID_WINDOW ? width : 0;
    } else if (start >= width) {
        columns = 0;
    }
    reply.U32(uint32_t(width));
    reply.U32(uint32_t(height));
    reply.U32(uint32_t(columns));
    for (int32_t x = start; x < start + columns; ++x)
        for (int32_t y = 0; y < height; ++y) Debug_WriteValue(reply, grid.Cell(x, y));
}

// False when the index names no structure of the kind.
bool DumpStructure(DebugReply& reply, uint32_t kind, int32_t index, int32_t start) {
    switch (kind) {
    case DEBUG_DS_LIST: {
        const CDS_List* list = g_DS.lists.Get(index);
        if (list) DumpItems(reply, *list, start, [](const CDS_List& l, int32_t i) { return &l.ItemAt(i); });
        return list != nullptr;
    }
    case DEBUG_DS_MAP: {
        const CDS_Map* map = g_DS.maps.Get(index);
        if (map) DumpMap(reply, *map, start);
        return map != nullptr;
    }
    case DEBUG_DS_STACK: {
        const CDS_Stack* stack = g_DS.stacks.Get(index);
        if (stack) DumpItems(reply, *stack, start, [](const CDS_Stack& s, int32_t i) { return s.FromTop(i); });
        return stack != nullptr;
    }
    case DEBUG_DS_QUEUE: {
        const CDS_Queue* queue = g_DS.queues.Get(index);
        if (queue) DumpItems(reply, *queue, start, [](const CDS_Queue& q, int32_t i) { return q.FromHead(i); });
        return queue != nullptr;
    }
    case DEBUG_DS_PRIORITY: {
        const CDS_Priority* queue = g_DS.priorities.Get(index);
        if (queue) DumpPriority(reply, *queue, start);
        return queue != nullptr;
    }
    default: {
        const CDS_Grid* grid = g_DS.grids.Get(index);
        if (grid) DumpGrid(reply, *grid, start);
        return grid != nullptr;
    }
    }
}

// The slot a ds write goes to, or null when the structure or the position does not exist.
ScriptValue* ElementToWrite(uint32_t kind, int32_t index, int32_t a, int32_t b) {
    switch (kind) {
    case DEBUG_DS_LIST: {
        const CDS_List* list = g_DS.lists.Get(index);
        return list ? list->GetItem(a) : nullptr;
    }
    case DEBUG_DS_MAP: {
        const CDS_Map* map = g_DS.maps.Get(index);
        const DS_MapNode* node = map && a >= 0 ? MapNodeAt(*map, a) : nullptr;
        DS_MapEntry* entry = node ? map->Find(node->value.key) : nullptr;
        return entry ? &entry->value : nullptr;
    }
    case DEBUG_DS_STACK: {
        const CDS_Stack* stack = g_DS.stacks.Get(index);
        return stack ? stack->FromTop(a) : nullptr;
    }
    case DEBUG_DS_QUEUE: {
        const CDS_Queue* queue = g_DS.queues.Get(index);
        return queue ? queue->FromHead(a) : nullptr;
    }
    case DEBUG_DS_PRIORITY: {
        const CDS_Priority* queue = g_DS.priorities.Get(index);
        return queue ? queue->ValueAt(a) : nullptr;
    }
    case DEBUG_DS_GRID: {
        const CDS_Grid* grid = g_DS.grids.Get(index);
        return grid && grid->Contains(a, b) ? &grid->Cell(a, b) : nullptr;
    }
    default: return nullptr;
    }
}

void WriteBufferPage(DebugReply& reply, const IBuffer& buffer, uint32_t page) {
    const int64_t size = buffer.m_size;
    int64_t offset = int64_t(page) * DEBUG_BUFFER_PAGE;
    // Past the end: the last page (division toward zero, so an empty buffer reads from 0).
    if (offset >= size) offset = (size - 1) / DEBUG_BUFFER_PAGE * DEBUG_BUFFER_PAGE;
    const int64_t length = std::clamp<int64_t>(size - offset, 0, DEBUG_BUFFER_PAGE);
    reply.U32(uint32_t(size));
    reply.U32(uint32_t(buffer.m_type));
    reply.U32(uint32_t(buffer.m_alignment));
    reply.U32(uint32_t(buffer.m_cursor));
    reply.U32(uint32_t(offset));
    reply.U32(uint32_t(length));
    if (length > 0) reply.Bytes(buffer.m_pData + offset, int32_t(length));
}

// The pixels of a texture slot as bytes red, green, blue, alpha, rows from the top; false when
// the slot, its device texture or its pixels are missing.
bool WriteTexturePixels(DebugReply& reply, int32_t slot, int32_t surfaceId) {
    GR_Batch_Flush();
    DeviceTexture* texture = GR_Texture_GetDevice(slot);
    if (!texture) return false;
    const int32_t width = texture->Width();
    const int32_t height = texture->Height();
    std::vector<uint32_t> pixels = GR_ReadSurface(texture, 0, 0, width, height);
    if (pixels.empty()) return false;
    auto* bytes = reinterpret_cast<uint8_t*>(pixels.data());
    Graphics_SwapRedBlue(bytes, width, height);
    reply.S32(slot);
    reply.S32(surfaceId);
    reply.U32(uint32_t(width));
    reply.U32(uint32_t(height));
    reply.U32(uint32_t(pixels.size() * 4));
    reply.Bytes(bytes, int32_t(pixels.size() * 4));
    return true;
}

}  // namespace

void Debug_CmdDSDump(DebugReply& reply, DebugRequest& request) {
    const uint32_t n = request.U32();
    reply.U32(n);
    for (uint32_t i = 0; i < n && request.Ok(); ++i) {
        const uint32_t kind = request.U32();
        const int32_t index = request.S32();
        const int32_t start = request.S32();
        if (!request.Ok()) return;
        reply.U32(kind);
        reply.U32(uint32_t(index));
        reply.U32(uint32_t(std::max(start, 0)));
        if (kind <= DEBUG_DS_GRID && !DumpStructure(reply, kind, index, start)) reply.U32(kMissing);
    }
}

void Debug_CmdSetDSElement(DebugReply& reply, DebugRequest& request) {
    const uint32_t kind = request.U32();
    const int32_t index = request.S32();
    const int32_t a = request.S32();
    const int32_t b = request.S32();
    const bool isText = request.U32() == 1;
    ScopedValue value;
    if (isText) {
        const char* text = request.Text();
        if (text) value->InitString(text);
    } else {
        *value = ScriptValue::FromReal(request.F64());
    }
    if (!request.Ok()) return;
    ScriptValue* slot = ElementToWrite(kind, index, a, b);
    // The old payload is released and the new one referenced, its flags with it.
    if (slot) slot->Assign(*value);
    reply.U32(slot ? 1 : 0);
}

// The request is a view of the client's bytes, never a buffer of the table, so no entry can be
// the request itself.
void Debug_CmdBuffers(DebugReply& reply, DebugRequest& request) {
    const uint32_t n = request.U32();
    reply.U32(n);
    for (uint32_t i = 0; i < n && request.Ok(); ++i) {
        const int32_t index = request.S32();
        const uint32_t page = request.U32();
        if (!request.Ok()) return;
        reply.U32(uint32_t(index));
        const IBuffer* buffer = Buffer_Get(index);
        if (buffer) WriteBufferPage(reply, *buffer, page);
        else reply.U32(kMissing);
    }
}

void Debug_CmdImages(DebugReply& reply, DebugRequest& request) {
    const uint32_t n = request.U32();
    reply.U32(n);
    for (uint32_t i = 0; i < n && request.Ok(); ++i) {
        const int32_t id = request.S32();
        const bool isTexture = request.U32() != 0;
        if (!request.Ok()) return;
        const SurfaceEntry* surface = isTexture ? nullptr : GR_Surface_Get(id);
        const bool found = isTexture ? WriteTexturePixels(reply, id, -1)
                                     : surface && WriteTexturePixels(reply, surface->slot, id);
        if (!found) reply.S32(-1);
    }
}
