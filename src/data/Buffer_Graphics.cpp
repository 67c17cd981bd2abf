/*
 * Moves vertex and pixel bytes between the rendering subsystem and byte buffers through four
 * function pointers kept in one shared record. The vertex operations first look up and check the
 * source, then check the other arguments, and only then touch a buffer; the first check to fail
 * reports under the calling builtin's name and ends the call. The surface operations refuse
 * quietly instead, leaving the destination as it was. Byte extents are worked out in 64 bits and
 * compared with the buffer limit or the buffer's size before the copy.
 */
#include "data/Buffer_Graphics.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "data/Buffer_Table.h"
#include "data/File_Report.h"

namespace {
// Built on first use, so a subsystem may install its services at any point during start-up.
BufferGraphicsServices& Services() {
    static BufferGraphicsServices services;
    return services;
}

void Report(const char* prefix, const char* text) { File_ReportError((std::string(prefix) + text).c_str()); }

// The vertex buffer, checked as every vertex builtin checks it (missing, frozen, empty); false
// after the report.
bool UsableSource(int32_t index, const char* prefix, const char* missing, const char* verb, BufferVertexSource& out) {
    const BufferGraphicsServices& s = Services();
    // A finder that was never installed gives the same report as an index it does not know.
    if (!s.findVertexBuffer || !s.findVertexBuffer(index, out)) {
        Report(prefix, missing);
        return false;
    }
    if (out.frozen) {
        Report(prefix, (std::string("Can't ") + verb + " frozen vertex buffer.").c_str());
        return false;
    }
    // Passing this check means both factors are at least 1 and the bytes exist, so the later size
    // products are positive.
    if (out.vertexCount <= 0 || out.bytesPerVertex <= 0 || !out.bytes) {
        Report(prefix, (std::string("Can't ") + verb + " empty vertex buffer.").c_str());
        return false;
    }
    return true;
}

// The vertex range asked for, cut to the vertices there; false after the report.
bool VertexRange(const BufferVertexSource& source, const char* prefix, int32_t start, int32_t& count) {
    if (count <= 0) {
        Report(prefix, "Specified number of verts invalid.");
        return false;
    }
    if (start < 0 || start >= source.vertexCount) {
        Report(prefix, "Specified start vertex out of range.");
        return false;
    }
    // With 100 vertices, start 90 and count 20, the count becomes 10. The subtraction cannot
    // overflow because start already lies in 0..vertexCount - 1.
    count = std::min(count, source.vertexCount - start);
    return true;
}

bool AlignmentOk(const char* prefix, int32_t alignment) {
    if (alignment >= 1 && alignment <= 1024) return true;
    Report(prefix, "Illegal alignment size");
    return false;
}

// A new buffer holding `count` vertices from `start`; its index, or -1 after the report.
int32_t CreateHolding(const BufferVertexSource& source, const char* prefix, int32_t type, int32_t alignment,
                      int32_t start, int32_t count) {
    int64_t size = int64_t(count) * source.bytesPerVertex;
    int64_t from = int64_t(start) * source.bytesPerVertex;
    // 100,000,000 vertices of 24 bytes make 2,400,000,000 bytes, over the int32 limit, so no
    // buffer is created and the index is -1. Buffer_Get gives null for -1 and also for the empty
    // entry left by an unknown type, so the one check below covers both.
    int32_t index = size <= BUFFER_MAX_SIZE ? Buffer_Create(int32_t(size), type, alignment) : -1;
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) {
        Report(prefix, "Error occurred created buffer");
        return -1;
    }
    std::memcpy(buffer->GetData(), source.bytes + from, size_t(size));
    return index;
}

int64_t SurfaceBytes(int32_t width, int32_t height) { return int64_t(width) * height * 4; }
}  // namespace

void Buffer_SetGraphicsServices(const BufferGraphicsServices& services) { Services() = services; }

void Buffer_SetVertexBufferFinder(bool (*findVertexBuffer)(int32_t index, BufferVertexSource& out)) {
    Services().findVertexBuffer = findVertexBuffer;
}

void Buffer_SetSurfaceServices(const BufferGraphicsServices& surfaces) {
    Services().surfaceSize = surfaces.surfaceSize;
    Services().readSurface = surfaces.readSurface;
    Services().writeSurface = surfaces.writeSurface;
}

void Buffer_ResetGraphicsServices() { Services() = BufferGraphicsServices(); }

int32_t Buffer_CreateFromVertexBuffer(int32_t vertexBuffer, int32_t type, int32_t alignment) {
    constexpr const char* kPrefix = "buffer_create_from_vertex_buffer: ";
    BufferVertexSource source;
    // The checks run left to right and stop at the first failure, so a call makes at most one
    // report.
    if (!UsableSource(vertexBuffer, kPrefix, "Specified vertex buffer doesn't exist.", "create buffer from", source) ||
        !AlignmentOk(kPrefix, alignment)) {
        return -1;
    }
    return CreateHolding(source, kPrefix, type, alignment, 0, source.vertexCount);
}

int32_t Buffer_CreateFromVertexBufferExt(int32_t vertexBuffer, int32_t type, int32_t alignment, int32_t start,
                                         int32_t count) {
    constexpr const char* kPrefix = "buffer_create_from_vertex_buffer_ext: ";
    BufferVertexSource source;
    if (!UsableSource(vertexBuffer, kPrefix, "Specified vertex buffer doesn't exist.", "create buffer from", source) ||
        !AlignmentOk(kPrefix, alignment) || !VertexRange(source, kPrefix, start, count)) {
        return -1;
    }
    return CreateHolding(source, kPrefix, type, alignment, start, count);
}

void Buffer_CopyFromVertexBuffer(int32_t vertexBuffer, int32_t start, int32_t count, int32_t destination,
                                 int32_t offset) {
    constexpr const char* kPrefix = "buffer_copy_from_vertex_buffer: ";
    BufferVertexSource source;
    if (!UsableSource(vertexBuffer, kPrefix, "Illegal Vertex Buffer Index", "copy from", source) ||
        !VertexRange(source, kPrefix, start, count)) {
        return;
    }
    IBuffer* target = Buffer_Get(destination);
    if (!target) {
        Report(kPrefix, "Illegal Destination Buffer Index");
        return;
    }
    int64_t total = int64_t(source.vertexCount) * source.bytesPerVertex;
    // Unlike the checks above, this one ends the call without a report. It also keeps the int32
    // products below from overflowing, since start + count never exceeds vertexCount.
    if (total > BUFFER_MAX_SIZE) return;
    // An empty buffer may grow whatever its kind.
    bool mayGrow = target->m_type == buffer_grow || target->m_size == 0;
    // The whole vertex buffer is the source and the range goes in as bytes: start 10 and count 5
    // at 24 bytes per vertex give source offset 240 and size 120.
    Buffer_CopyFromMemory(target, source.bytes, int32_t(total), start * source.bytesPerVertex,
                          count * source.bytesPerVertex, offset, mayGrow, target->m_type == buffer_wrap, false);
}

bool Buffer_SurfaceExists(int32_t surface) {
    int32_t width = 0, height = 0;
    return Services().surfaceSize && Services().surfaceSize(surface, width, height);
}

void Buffer_GetSurface(IBuffer& buffer, int32_t surface, int32_t offset, int32_t rowGap) {
    const BufferGraphicsServices& s = Services();
    int32_t width = 0, height = 0;
    if (!s.surfaceSize || !s.readSurface || !s.surfaceSize(surface, width, height) || width <= 0 || height <= 0) return;
    int64_t row = int64_t(width) * 4;
    // The last row needs no gap after it. A 4 x 3 surface with rowGap 8 has rows of 16 bytes
    // starting at 0, 24 and 48, so it needs 3 x 16 + 2 x 8 = 64 bytes from the offset.
    if (offset < 0 || rowGap < 0 || offset + height * row + (height - 1) * int64_t(rowGap) > buffer.m_size) return;
    // Pixels arrive in a temporary block first, so a failed read-back leaves the buffer unchanged
    // and the bytes in the row gaps are never overwritten.
    std::vector<uint8_t> pixels(size_t(SurfaceBytes(width, height)));
    if (!s.readSurface(surface, pixels.data())) return;
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(buffer.GetData() + offset + y * (row + rowGap), pixels.data() + y * row, size_t(row));
    }
    // The used size is raised by hand because the rows were copied straight into the buffer's
    // memory.
    buffer.RaiseUsedSize(offset + height * row + (height - 1) * int64_t(rowGap));
}

void Buffer_SetSurface(const IBuffer& buffer, int32_t surface, int32_t offset) {
    const BufferGraphicsServices& s = Services();
    int32_t width = 0, height = 0;
    if (!s.surfaceSize || !s.writeSurface || !s.surfaceSize(surface, width, height) || width <= 0 || height <= 0) return;
    // Rows are packed here, with no gap: a 4 x 3 surface takes 48 bytes.
    if (offset < 0 || offset + SurfaceBytes(width, height) > buffer.m_size) return;
    s.writeSurface(surface, buffer.GetData() + offset);
}
