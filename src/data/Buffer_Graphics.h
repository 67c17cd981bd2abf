// Buffers filled from vertex buffers and surfaces, and surfaces filled from buffers.
//
// Vertex buffers and surfaces belong to the rendering subsystem, which hands in what these
// operations need through BufferGraphicsServices when it starts. Until it does, every vertex
// buffer and every surface counts as missing. Main thread only.
#pragma once
#include <cstdint>

#include "data/Buffer_Core.h"

// A vertex buffer as the buffer builtins see it.
struct BufferVertexSource {
    bool frozen = false;
    int32_t vertexCount = 0;
    int32_t bytesPerVertex = 0;  // 0 when the buffer has no format
    const uint8_t* bytes = nullptr;
};

struct BufferGraphicsServices {
    // Fills `out` for a vertex buffer that exists; false otherwise.
    bool (*findVertexBuffer)(int32_t index, BufferVertexSource& out) = nullptr;
    // The size of a surface that exists; false otherwise.
    bool (*surfaceSize)(int32_t surface, int32_t& width, int32_t& height) = nullptr;
    // The surface's pixels, width x height x 4 bytes (blue, green, red, alpha), rows packed
    // top to bottom; false when they cannot be read back.
    bool (*readSurface)(int32_t surface, uint8_t* pixels) = nullptr;
    // Replaces the surface's pixels with that many bytes in the same layout.
    void (*writeSurface)(int32_t surface, const uint8_t* pixels) = nullptr;
};
void Buffer_SetGraphicsServices(const BufferGraphicsServices& services);
// Installs the vertex-buffer look-up alone; the surface services stay as they are.
void Buffer_SetVertexBufferFinder(bool (*findVertexBuffer)(int32_t index, BufferVertexSource& out));
// Installs the three surface services alone; the vertex-buffer look-up stays as it is.
void Buffer_SetSurfaceServices(const BufferGraphicsServices& surfaces);

// buffer_create_from_vertex_buffer: a new buffer holding every vertex; its index, or -1 after a
// report naming the builtin.
int32_t Buffer_CreateFromVertexBuffer(int32_t vertexBuffer, int32_t type, int32_t alignment);
// buffer_create_from_vertex_buffer_ext: `count` vertices from `start` (cut to those there).
int32_t Buffer_CreateFromVertexBufferExt(int32_t vertexBuffer, int32_t type, int32_t alignment, int32_t start,
                                         int32_t count);
// buffer_copy_from_vertex_buffer: `count` vertices from `start` into a buffer at `offset`,
// growing or wrapping it by its kind.
void Buffer_CopyFromVertexBuffer(int32_t vertexBuffer, int32_t start, int32_t count, int32_t destination,
                                 int32_t offset);

// True when the surface exists.
bool Buffer_SurfaceExists(int32_t surface);
// Copies the surface's rows into the buffer from `offset`, rows (4 x width + rowGap) bytes apart;
// nothing unless every row fits inside the buffer.
void Buffer_GetSurface(IBuffer& buffer, int32_t surface, int32_t offset, int32_t rowGap);
// Writes width x height x 4 bytes of the buffer from `offset` into the surface; nothing unless
// they all lie inside the buffer.
void Buffer_SetSurface(const IBuffer& buffer, int32_t surface, int32_t offset);

// Forgets the services.
void Buffer_ResetGraphicsServices();
