// Vertex buffers that scripts fill vertex by vertex in a vertex format and submit for drawing:
// the buffer table, the validating vertex builder, the release-mode writers, submission through
// the batch and freezing into a static device buffer.
//
// A buffer holds the format it is written in, so deleting that format leaves the buffer drawing
// as before. Main thread only.
#pragma once
#include <cstdint>

#include "data/Buffer_Graphics.h"
#include "render/GR_VertexFormat.h"

class DeviceVertexBuffer;
struct DeviceTexture;

class VertexBuffer {
public:
    VertexBuffer() = default;
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;
    ~VertexBuffer();

    uint8_t* data = nullptr;  // null once frozen
    uint32_t capacity = 0;
    uint32_t writePosition = 0;
    int32_t elementCounter = 0;      // release-mode writers
    int32_t formatElementCount = 0;  // of the format being written
    int32_t writtenMask = 0;         // validating writers
    int32_t vertexCount = 0;
    bool frozen = false;
    VertexFormatRef building;  // between vertex_begin and vertex_end
    VertexFormatRef format;    // set by vertex_end and the buffer-from-buffer builtins
    DeviceVertexBuffer* device = nullptr;  // a frozen buffer's
};

// The smallest capacity of a buffer made with a size of its own or from a byte buffer.
inline constexpr uint32_t GR_VERTEX_BUFFER_SMALLEST = 256;
// Sizes the batch takes in one request.
inline constexpr uint32_t GR_VERTEX_SUBMIT_MAX_BYTES = 2359296;
inline constexpr uint32_t GR_VERTEX_SUBMIT_MAX_VERTICES = 65536;

VertexBuffer* GR_VertexBuffer_Get(int32_t index);
// A new buffer of `capacity` zeroed bytes; its index.
int32_t GR_VertexBuffer_Create(uint32_t capacity);
// A new buffer in `format` holding the byte buffer's used bytes (at least 256 of capacity), as
// many whole vertices as they make; its index.
int32_t GR_VertexBuffer_CreateFromBuffer(const VertexFormatRef& format, const IBuffer& source);
// A new buffer of exactly `count` vertices read from the byte buffer at `offset` (going round the
// end of a wrap buffer); -1 for a negative count or more bytes than the byte buffer holds.
int32_t GR_VertexBuffer_CreateFromRegion(const VertexFormatRef& format, const IBuffer& source, int32_t offset,
                                         int32_t count);
void GR_VertexBuffer_Delete(int32_t index);

// Starts writing from empty in `format`.
void GR_VertexBuffer_Begin(VertexBuffer& buffer, const VertexFormatRef& format);
// False while a vertex is half written; else the building format becomes the buffer's format.
bool GR_VertexBuffer_End(VertexBuffer& buffer);

// What a validating write found.
enum class VertexWrite { Written, NoElement, AlreadyWritten, NoMemory };
// Where the values of the first unwritten element of that type (and usage, unless 0) go, with
// the element marked written; null with the reason when there is none. The buffer is being built.
uint8_t* GR_VertexBuffer_ElementAt(VertexBuffer& buffer, int32_t usage, int32_t type, VertexWrite& outcome);
// Release mode: where the next `size` bytes go, in call order and unmatched; null for a buffer
// that is frozen or out of memory.
uint8_t* GR_VertexBuffer_Append(VertexBuffer& buffer, uint32_t size);

// Draws the buffer (which has a format; a kind of 1..6, 1..5 when frozen).
void GR_VertexBuffer_Submit(const VertexBuffer& buffer, int32_t kind, DeviceTexture* texture);
// The texture a submission's argument names: -1 none, a texture slot, else a texture-page entry.
DeviceTexture* GR_VertexBuffer_Texture(int64_t texture);
// Makes the static device buffer; nothing changes when it cannot be had or there is nothing to
// freeze (no format, no vertices).
void GR_VertexBuffer_Freeze(VertexBuffer& buffer);
// Drops the device buffer of every frozen buffer (the device is going).
void GR_VertexBuffer_ReleaseAll();

// What the buffer builtins see of a buffer: its vertices as far as they were written.
bool GR_VertexBuffer_Describe(int32_t index, BufferVertexSource& out);
// Hands the buffer layer GR_VertexBuffer_Describe.
void GR_VertexBuffer_InstallBufferService();

// Every buffer deleted.
void GR_VertexBuffer_FreeAll();
void GR_VertexBuffer_ResetState();
