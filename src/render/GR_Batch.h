// The vertex batch: all 2D drawing, and much of the 3D drawing, writes its vertices straight into
// one batch. A caller asks for room for n vertices of a primitive kind, a texture and a vertex
// type, and fills it before the next batch call. Requests with the same kind, texture and type and
// no pending state change share one draw call; the batch is drawn when something differs, when
// space runs out, after a strip or fan, on an explicit flush and at the end of every scene.
//
// Three stores: one shared dynamic vertex buffer (the default), a pool of vertex buffers per
// format, each resting four frames before reuse, and plain memory drawn from user pointers
// ("-novb", VertexBufferMethod 2). Without a device the batch keeps to plain memory and draws
// nothing. Main thread only.
#pragma once
#include <cstdint>

#include "os/OS_Gfx.h"
#include "render/GR_VertexFormat.h"

// The texture table's device texture; the batch only compares and hands it on.
struct DeviceTexture;

// The vertex of all 2D drawing: position with the drawing depth in z, colour 0xAARRGGBB, texture
// coordinates.
struct GR_PrimVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(GR_PrimVertex) == 24);

// Vertex types a caller may pass besides a vertex format code itself.
inline constexpr int32_t GR_VERTEX_COLOUR = 16;          // x, y, z, colour
inline constexpr int32_t GR_VERTEX_PRIM = 24;            // GR_PrimVertex
inline constexpr int32_t GR_VERTEX_NORMAL_TEXTURE = 36;  // x, y, z, nx, ny, nz, colour, u, v
// Ids of script vertex formats carry this bit.
inline constexpr uint32_t GR_USER_VERTEX_FORMAT = 0x1000000;

// What one request may ask for at most.
inline constexpr uint32_t GR_BATCH_MAX_VERTICES = 65536;
inline constexpr uint32_t GR_BATCH_MAX_BYTES = 65536 * 36;

enum class GR_BatchStore : int32_t { SharedBuffer = 0, PoolPerFormat = 1, UserPointers = 2 };

// DeviceVertexBuffer::Create options.
inline constexpr uint32_t GR_VB_DYNAMIC = 0x2;
inline constexpr uint32_t GR_VB_BYTE_COUNTED = 0x8;  // count, used and capacity in bytes
inline constexpr uint32_t GR_VB_SILENT = 0x10;       // a failure is not reported

// One device vertex buffer with its bookkeeping; every one is on the batch's list from creation to
// GR_Batch_FreeBuffers.
class DeviceVertexBuffer {
public:
    enum Flag : uint32_t { Locked = 0x1, Dynamic = 0x2, LockedThisFrame = 0x4, ByteCounted = 0x8 };

    DeviceVertexBuffer* previous = nullptr;
    DeviceVertexBuffer* next = nullptr;
    GfxVertexBuffer* buffer = nullptr;
    uint32_t format = 0;  // vertex format code, or a script format's id
    VertexFormatRef script;  // the script format, held while the buffer lives
    uint32_t vertexSize = 0;
    uint32_t lockStart = 0;
    uint32_t used = 0;
    uint32_t capacity = 0;  // vertices, or bytes when byte-counted
    uint8_t* data = nullptr;  // while locked
    uint64_t stamp = 0;       // the frame it was last used in
    uint32_t flags = 0;

    // True when the device gave a buffer; a failure is the fatal runtime error unless silent. A
    // script format's id takes its size from `script` when that is set.
    bool Create(uint32_t formatCode, uint32_t count, uint32_t options);
    // From `used` to the end: discard at a fresh start, no-overwrite when appending.
    void Lock();
    void Unlock();
    // Replaces the contents from the start (frozen script vertex buffers).
    void Update(const void* source, uint32_t length);
    void Release();

    bool Has(uint32_t flag) const { return (flags & flag) != 0; }
    uint32_t CapacityBytes() const { return Has(ByteCounted) ? capacity : capacity * vertexSize; }
};

struct GR_BatchStats {
    int64_t drawCalls = 0;
    int64_t trianglesThisFrame = 0;
    int64_t textureSwaps = 0;  // counted by the texture binding
    int32_t buffersCreated = 0;
    int64_t bytesCreated = 0;
    uint32_t largestPoolUse = 0;
};
extern GR_BatchStats g_GRBatchStats;

// The store named by the options ("-multivb", "-novb", VertexBufferMethod); device start-up.
void GR_Batch_Init();
GR_BatchStore GR_Batch_Store();
// Room for n vertices; write them before the next batch call. Null only for a vertex type the
// batch cannot size (an id that names no script format, a format without elements).
void* GR_Batch_AllocVerts(int32_t kind, DeviceTexture* texture, int32_t type, uint32_t count);
// The same in a script format, which the batch holds until it is drawn.
void* GR_Batch_AllocFormatVerts(int32_t kind, DeviceTexture* texture, const VertexFormatRef& format, uint32_t count);
// Gives back the last n vertices of the latest request.
void GR_Batch_ReturnVerts(uint32_t count);
// Draws what is pending, then sends the pending render state. Everyone who changes device state
// outside the cache, binds targets, sets matrices or shaders, clears or reads back calls it first.
void GR_Batch_Flush();
// The scene's end: every buffer unlocked and stamped, the frame counted.
void GR_Batch_EndFrame();
// Releases every buffer and the plain memory (shut-down).
void GR_Batch_FreeBuffers();
// Draws a frozen script vertex buffer outside the batch.
void GR_VertexBuffer_DrawFrozen(int32_t kind, uint32_t count, DeviceTexture* texture, DeviceVertexBuffer* buffer);
// Someone else drew with the device's stream and format bindings (a graphics recorder): the batch
// is left empty and sets them again at its next draw.
void GR_Batch_ForgetBindings();
// A static device buffer of a script format for `count` vertices, on the list; null when the
// device gives none.
DeviceVertexBuffer* GR_Batch_CreateStaticBuffer(const VertexFormatRef& format, uint32_t count);
// Takes a buffer off the list and releases it.
void GR_Batch_DestroyBuffer(DeviceVertexBuffer* buffer);

// Bytes of one vertex of a vertex type (16, 24, 36, a format code or a script format's id).
uint32_t GR_Batch_VertexSize(int32_t type);
// The frame counter (starts at 10).
uint64_t GR_Batch_Frame();
// A count of the batch's events: every request for room, every flush and every frame's end add
// one. While it has moved by one request alone, the vertices that request handed out are still
// waiting to be drawn and no one else has drawn since.
uint64_t GR_Batch_Generation();

// Buffers released, every record back to its start.
void GR_Batch_ResetState();
