// The vertex buffer table, the builder and submission.
#include "render/GR_VertexBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/MemoryManager.h"
#include "render/GR_Batch.h"
#include "render/GR_Device.h"
#include "render/GR_TPage.h"
#include "render/GR_Texture.h"

namespace {

constexpr size_t kFirstTableLength = 32;

std::vector<VertexBuffer*> g_buffers;  // null slots are free

// Room for `needed` more bytes after the write position: the capacity grows by half plus
// `step`; false when it cannot.
bool MakeRoom(VertexBuffer& b, uint32_t needed, uint32_t step) {
    const uint64_t end = uint64_t(b.writePosition) + needed;
    if (end <= b.capacity) return true;
    const uint64_t grown = std::max<uint64_t>(uint64_t(b.capacity) + b.capacity / 2 + step, end);
    if (grown > UINT32_MAX || !b.data) return false;
    b.data = static_cast<uint8_t*>(MM_Realloc(b.data, uint32_t(grown)));
    b.capacity = uint32_t(grown);
    return true;
}

// Vertices that the written bytes hold in the buffer's format: the count, never more than what
// was written, whichever writers wrote it.
uint32_t DrawableCount(const VertexBuffer& b) {
    if (!b.format || b.format->vertexSize <= 0 || b.vertexCount <= 0) return 0;
    return std::min(uint32_t(b.vertexCount), b.writePosition / uint32_t(b.format->vertexSize));
}

// Vertices of the buffer through the batch, `count` per request.
void CopyToBatch(const VertexBuffer& b, int32_t kind, DeviceTexture* texture, uint32_t total, uint32_t piece) {
    const uint32_t size = uint32_t(b.format->vertexSize);
    for (uint32_t done = 0; done < total;) {
        const uint32_t count = std::min(piece, total - done);
        void* out = GR_Batch_AllocFormatVerts(kind, texture, b.format, count);
        if (!out) return;
        std::memcpy(out, b.data + size_t(done) * size, size_t(count) * size);
        done += count;
    }
}

// Vertices per group of a list that can be cut anywhere between groups; 0 for strips and fans.
uint32_t GroupOf(int32_t kind) {
    switch (kind) {
        case GFX_PT_POINTLIST: return 1;
        case GFX_PT_LINELIST: return 2;
        case GFX_PT_TRIANGLELIST: return 3;
        default: return 0;
    }
}

}  // namespace

VertexBuffer::~VertexBuffer() {
    if (device) GR_Batch_DestroyBuffer(device);
    if (data) MemoryManager_Free(data);
}

VertexBuffer* GR_VertexBuffer_Get(int32_t index) {
    return index >= 0 && size_t(index) < g_buffers.size() ? g_buffers[size_t(index)] : nullptr;
}

int32_t GR_VertexBuffer_Create(uint32_t capacity) {
    auto slot = std::find(g_buffers.begin(), g_buffers.end(), nullptr);
    if (slot == g_buffers.end()) {
        const size_t old = g_buffers.size();
        g_buffers.resize(old ? old * 2 : kFirstTableLength, nullptr);
        slot = g_buffers.begin() + ptrdiff_t(old);
    }
    VertexBuffer* buffer = new VertexBuffer;
    buffer->data = static_cast<uint8_t*>(MM_Alloc(std::max<uint32_t>(capacity, 1), true));
    buffer->capacity = capacity;
    *slot = buffer;
    return int32_t(slot - g_buffers.begin());
}

namespace {
// The buffer's data holds `written` bytes in `format`, `count` vertices, complete.
void SetContents(VertexBuffer& buffer, const VertexFormatRef& format, uint32_t written, int32_t count) {
    buffer.format = format;
    buffer.building = nullptr;
    buffer.writtenMask = 0;
    buffer.elementCounter = 0;
    buffer.writePosition = written;
    buffer.vertexCount = count;
    buffer.formatElementCount = int32_t(format->elements.size());
}
}  // namespace

int32_t GR_VertexBuffer_CreateFromBuffer(const VertexFormatRef& format, const IBuffer& source) {
    const uint32_t used = uint32_t(std::max(source.m_usedSize, 0));
    const int32_t index = GR_VertexBuffer_Create(std::max(used, GR_VERTEX_BUFFER_SMALLEST));
    VertexBuffer& buffer = *GR_VertexBuffer_Get(index);
    if (used > 0) std::memcpy(buffer.data, source.GetData(), used);
    SetContents(buffer, format, used, int32_t(used / uint32_t(format->vertexSize)));
    return index;
}

// Sizes are worked out in 64 bits, so that no count wraps them round to something that fits.
int32_t GR_VertexBuffer_CreateFromRegion(const VertexFormatRef& format, const IBuffer& source, int32_t offset,
                                         int32_t count) {
    const int64_t size = int64_t(format->vertexSize) * count;
    if (count < 0 || size > source.m_size) return -1;
    const int32_t index = GR_VertexBuffer_Create(uint32_t(size));
    VertexBuffer& buffer = *GR_VertexBuffer_Get(index);
    if (size > 0)
        Buffer_CopyMemoryRegion(buffer.data, int32_t(size), 0, source.GetData(), source.m_size, offset, int32_t(size),
                                false, source.m_type == buffer_wrap);
    SetContents(buffer, format, uint32_t(size), count);
    return index;
}

void GR_VertexBuffer_Delete(int32_t index) {
    VertexBuffer* buffer = GR_VertexBuffer_Get(index);
    if (!buffer) return;
    g_buffers[size_t(index)] = nullptr;
    delete buffer;
}

void GR_VertexBuffer_Begin(VertexBuffer& buffer, const VertexFormatRef& format) {
    buffer.writtenMask = 0;
    buffer.writePosition = 0;
    buffer.vertexCount = 0;
    buffer.elementCounter = 0;
    buffer.building = format;
    buffer.formatElementCount = int32_t(format->elements.size());
}

bool GR_VertexBuffer_End(VertexBuffer& buffer) {
    if (buffer.writtenMask != 0) return false;
    buffer.format = std::move(buffer.building);
    buffer.building = nullptr;
    return true;
}

uint8_t* GR_VertexBuffer_ElementAt(VertexBuffer& buffer, int32_t usage, int32_t type, VertexWrite& outcome) {
    const VertexFormat& format = *buffer.building;
    const uint32_t size = uint32_t(format.vertexSize);
    if (buffer.writtenMask == 0 && !MakeRoom(buffer, size, size)) {
        outcome = VertexWrite::NoMemory;
        return nullptr;
    }
    outcome = VertexWrite::NoElement;
    for (const VertexFormatElement& element : format.elements) {
        if (element.type != type || (usage != 0 && element.usage != usage)) continue;
        if (buffer.writtenMask & element.bit) {
            outcome = VertexWrite::AlreadyWritten;
            continue;
        }
        uint8_t* at = buffer.data + buffer.writePosition + element.offset;
        buffer.writtenMask |= element.bit;
        if (buffer.writtenMask == format.elementMask) {
            buffer.writtenMask = 0;
            ++buffer.vertexCount;
            buffer.writePosition += size;
        }
        outcome = VertexWrite::Written;
        return at;
    }
    return nullptr;
}

uint8_t* GR_VertexBuffer_Append(VertexBuffer& buffer, uint32_t size) {
    if (!buffer.data) return nullptr;
    const uint32_t step = buffer.building ? std::max(size, uint32_t(buffer.building->vertexSize)) : size;
    if (!MakeRoom(buffer, size, step)) return nullptr;
    uint8_t* at = buffer.data + buffer.writePosition;
    buffer.writePosition += size;
    if (++buffer.elementCounter >= buffer.formatElementCount) {
        ++buffer.vertexCount;
        buffer.elementCounter = 0;
    }
    return at;
}

void GR_VertexBuffer_Submit(const VertexBuffer& buffer, int32_t kind, DeviceTexture* texture) {
    if (buffer.frozen) {
        GR_VertexBuffer_DrawFrozen(kind, uint32_t(std::max(buffer.vertexCount, 0)), texture, buffer.device);
        return;
    }
    const uint32_t count = DrawableCount(buffer);
    if (count == 0) return;
    const uint32_t size = uint32_t(buffer.format->vertexSize);
    if (uint64_t(size) * count < GR_VERTEX_SUBMIT_MAX_BYTES && count < GR_VERTEX_SUBMIT_MAX_VERTICES) {
        CopyToBatch(buffer, kind, texture, count, count);
        return;
    }
    // Too many for one request: lists go in pieces of whole groups, strips and fans not at all.
    const uint32_t group = GroupOf(kind);
    if (group == 0) return;
    const uint32_t most = std::min(GR_VERTEX_SUBMIT_MAX_BYTES / size, GR_VERTEX_SUBMIT_MAX_VERTICES);
    const uint32_t piece = group * (most / group);
    if (piece > 0) CopyToBatch(buffer, kind, texture, count, piece);
}

DeviceTexture* GR_VertexBuffer_Texture(int64_t texture) {
    if (texture == -1) return nullptr;
    if (texture >= 0 && texture <= INT32_MAX && GR_Texture_Exists(int32_t(texture)))
        return GR_Texture_GetDevice(int32_t(texture));
    const TexturePageEntry* entry = GR_TPE_Get(texture);
    return entry ? GR_Texture_GetDevice(GR_TPE_PageSlot(*entry)) : nullptr;
}

void GR_VertexBuffer_Freeze(VertexBuffer& buffer) {
    const uint32_t count = DrawableCount(buffer);
    if (buffer.frozen || count == 0 || !GR_Device()) return;
    DeviceVertexBuffer* device = GR_Batch_CreateStaticBuffer(buffer.format, count);
    if (!device) return;
    device->Update(buffer.data, count * uint32_t(buffer.format->vertexSize));
    buffer.device = device;
    buffer.frozen = true;
    MemoryManager_Free(buffer.data);
    buffer.data = nullptr;
}

void GR_VertexBuffer_ReleaseAll() {
    for (VertexBuffer* buffer : g_buffers) {
        if (!buffer || !buffer->device) continue;
        GR_Batch_DestroyBuffer(buffer->device);
        buffer->device = nullptr;
    }
}

bool GR_VertexBuffer_Describe(int32_t index, BufferVertexSource& out) {
    const VertexBuffer* buffer = GR_VertexBuffer_Get(index);
    if (!buffer) return false;
    out.frozen = buffer->frozen;
    out.vertexCount = int32_t(DrawableCount(*buffer));
    out.bytesPerVertex = buffer->format ? buffer->format->vertexSize : 0;
    out.bytes = buffer->data;
    return true;
}

void GR_VertexBuffer_InstallBufferService() { Buffer_SetVertexBufferFinder(GR_VertexBuffer_Describe); }

void GR_VertexBuffer_FreeAll() {
    for (VertexBuffer*& buffer : g_buffers) {
        delete buffer;
        buffer = nullptr;
    }
}

void GR_VertexBuffer_ResetState() {
    GR_VertexBuffer_FreeAll();
    g_buffers.clear();
    g_buffers.shrink_to_fit();
}
