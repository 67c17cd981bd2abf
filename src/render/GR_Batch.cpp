// The vertex batch and its three stores.
#include "render/GR_Batch.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/Error_Runtime.h"
#include "core/Options_Runner.h"
#include "core/Profiler_Core.h"
#include "render/GR_Device.h"
#include "render/GR_Services.h"
#include "render/GR_Shader.h"
#include "render/GR_State.h"
#include "render/GR_VertexBuffer.h"

GR_BatchStats g_GRBatchStats;

namespace {

// In vertices this is 12288 of 24 bytes or 8192 of 36. Both stores double from here and keep their
// grown size.
constexpr uint32_t kStartCapacity = 294912;  // bytes of the shared buffer and of plain memory
constexpr uint64_t kStartFrame = 10;
constexpr uint32_t kPoolMinimum = 16384, kFreshPoolMinimum = 4096;  // vertices of a new pool buffer
constexpr uint64_t kRestFrames = 4;   // a pool buffer is reused after resting this many frames
// Must stay above kRestFrames, or PoolBufferFor would pass over a buffer it has just made.
// kStartFrame must be at least this large, since the age is subtracted from an unsigned frame
// count.
constexpr uint64_t kNewStampAge = 7;  // a new buffer counts as long rested

struct VertexBatch {
    // The current batch; kind -1 while empty.
    int32_t kind = -1;
    DeviceTexture* texture = nullptr;
    int32_t type = 0;
    uint32_t format = 0;
    VertexFormatRef script;  // the script format of the batch, if it is in one
    uint32_t vertexSize = 0;
    bool breakFlag = true;  // the next request starts a new batch
    GR_BatchStore active = GR_BatchStore::UserPointers;  // the store the current batch is in
    // Where the current batch's vertices begin: the locked address, which lies at the buffer's
    // lockStart and not at its start, or the plain array.
    uint8_t* base = nullptr;
    // The store the options chose.
    GR_BatchStore store = GR_BatchStore::SharedBuffer;
    // Plain memory.
    std::unique_ptr<uint8_t[]> user;
    uint32_t userCapacity = kStartCapacity;
    // Counted in vertices, while userCapacity is in bytes; HasRoom converts before comparing.
    uint32_t userCount = 0;
    // Device buffers, in creation order.
    DeviceVertexBuffer* head = nullptr;
    DeviceVertexBuffer* tail = nullptr;
    // `current` and `shared` only point at buffers on the list. Destroy clears them when their
    // buffer goes.
    DeviceVertexBuffer* current = nullptr;
    DeviceVertexBuffer* shared = nullptr;
    uint32_t sharedCapacity = kStartCapacity;
    uint64_t frame = kStartFrame;
    uint32_t poolMinimum = kPoolMinimum;
    uint64_t generation = 0;
};

VertexBatch g_batch;

// The three short types are also the byte sizes of their vertices. Any other value, including a
// script format's id, passes through as the format code itself.
uint32_t FormatOf(int32_t type) {
    switch (type) {
        case GR_VERTEX_COLOUR:
            return GFX_FVF_XYZ | GFX_FVF_DIFFUSE;
        case GR_VERTEX_PRIM:
            return GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_TEX1;
        case GR_VERTEX_NORMAL_TEXTURE:
            return GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_TEX1;
        default:
            return uint32_t(type);
    }
}

// An id that names no script format gives 0, which Request turns into a null result.
uint32_t SizeOfFormat(uint32_t format) {
    if (!(format & GR_USER_VERTEX_FORMAT)) return OS_Gfx_FVFSize(format);
    const VertexFormat* script = GR_VertexFormat_Get(int32_t(format));
    return script ? uint32_t(script->vertexSize) : 0;
}

// Script formats by their declaration, the others by their code.
void SetVertexFormat(IGfxDevice* device, uint32_t format, VertexFormat* script) {
    if (script)
        device->SetVertexDeclaration(GR_VertexFormat_Declaration(*script));
    else
        device->SetFVF(format);
}

// Incomplete primitives are dropped: 7 vertices of a triangle list give 2 triangles. The guards on
// strips and fans keep the unsigned subtraction from wrapping, so a strip of 1 vertex gives 0 and
// not a huge count.
uint32_t PrimitiveCount(int32_t kind, uint32_t vertices) {
    switch (kind) {
        case GFX_PT_POINTLIST:
            return vertices;
        case GFX_PT_LINELIST:
            return vertices / 2;
        case GFX_PT_LINESTRIP:
            return vertices > 0 ? vertices - 1 : 0;
        case GFX_PT_TRIANGLELIST:
            return vertices / 3;
        case GFX_PT_TRIANGLESTRIP:
        case GFX_PT_TRIANGLEFAN:
            return vertices > 1 ? vertices - 2 : 0;
        default:
            return 0;
    }
}

// Two strips or fans in one draw call would be joined by stray primitives between the last
// vertices of one and the first of the next, so each needs a batch of its own.
bool BreaksBatch(int32_t kind) {
    return kind == GFX_PT_LINESTRIP || kind == GFX_PT_TRIANGLESTRIP || kind == GFX_PT_TRIANGLEFAN;
}

void Link(DeviceVertexBuffer* buffer) {
    VertexBatch& b = g_batch;
    buffer->previous = b.tail;
    buffer->next = nullptr;
    (b.tail ? b.tail->next : b.head) = buffer;
    b.tail = buffer;
}

void Unlink(DeviceVertexBuffer* buffer) {
    VertexBatch& b = g_batch;
    (buffer->previous ? buffer->previous->next : b.head) = buffer->next;
    (buffer->next ? buffer->next->previous : b.tail) = buffer->previous;
    buffer->previous = buffer->next = nullptr;
}

// The buffer must be on the list. The batch's own pointers are cleared before the delete so that
// neither outlives the buffer.
void Destroy(DeviceVertexBuffer* buffer) {
    if (g_batch.current == buffer) g_batch.current = nullptr;
    if (g_batch.shared == buffer) g_batch.shared = nullptr;
    Unlink(buffer);
    buffer->Release();
    delete buffer;
}

// A new buffer on the list, or null when the device gave none.
DeviceVertexBuffer* ListedBuffer(uint32_t format, const VertexFormatRef& script, uint32_t count, uint32_t options) {
    DeviceVertexBuffer* buffer = new DeviceVertexBuffer;
    // Set before Create, which takes the vertex size from the script format when there is one.
    buffer->script = script;
    if (!buffer->Create(format, count, options)) {
        delete buffer;
        return nullptr;
    }
    Link(buffer);
    // After Create, which sets the stamp to 0. In frame 10 the stamp becomes 3, and 3 + 4 < 10
    // lets the pool use the buffer at once.
    buffer->stamp = g_batch.frame - kNewStampAge;
    return buffer;
}

// A new buffer in the batch's format, or null after the fatal error; the batch then keeps to
// plain memory.
DeviceVertexBuffer* NewBuffer(uint32_t format, uint32_t count, uint32_t options) {
    VertexBatch& b = g_batch;
    // The shared buffer asks with format 0 and so gets no script, even while the batch is in a
    // script format; it belongs to no single format.
    DeviceVertexBuffer* buffer = ListedBuffer(format, format & GR_USER_VERTEX_FORMAT ? b.script : nullptr, count, options);
    // This changes the chosen store, not just this batch, so later requests do not try the device
    // again until the store is set anew. Request moves the present batch to plain memory when it
    // sees the null.
    if (!buffer) b.store = GR_BatchStore::UserPointers;
    return buffer;
}

// The shared buffer with room for `bytes`: doubled when too small, wrapped to its start when the
// rest is too short.
DeviceVertexBuffer* SharedBufferFor(uint32_t bytes) {
    VertexBatch& b = g_batch;
    // The old buffer can go without copying, because Request has flushed before it gets here. A
    // request for 400000 bytes doubles 294912 once, to 589824.
    if (b.sharedCapacity < bytes) {
        if (b.shared) Destroy(b.shared);
        while (b.sharedCapacity < bytes) b.sharedCapacity *= 2;
    }
    // Counted in bytes because batches with different vertex sizes follow one another in it.
    if (!b.shared) b.shared = NewBuffer(0, b.sharedCapacity, GR_VB_DYNAMIC | GR_VB_BYTE_COUNTED);
    // With 280000 bytes used of 294912, a request for 24000 does not fit and starts again at 0.
    // Lock sees used == 0 and discards, so draws still reading the old contents are not disturbed.
    if (b.shared && b.shared->used + bytes > b.shared->capacity) b.shared->used = 0;
    return b.shared;
}

// The first pool buffer of the format with room that has rested long enough, else a new one.
DeviceVertexBuffer* PoolBufferFor(uint32_t count) {
    VertexBatch& b = g_batch;
    // Stamps are written only at the frame's end, so a buffer taken in this frame still passes the
    // test and goes on filling. One stamped in frame 10 is passed over until frame 15, the first
    // for which 10 + 4 is smaller.
    for (DeviceVertexBuffer* buffer = b.head; buffer; buffer = buffer->next)
        if (buffer->format == b.format && buffer->script == b.script && buffer->capacity - buffer->used >= count &&
            buffer->stamp + kRestFrames < b.frame)
            return buffer;
    return NewBuffer(b.format, std::max(count, b.poolMinimum), GR_VB_DYNAMIC);
}

// The current batch in a device buffer, locked; false when none could be had.
bool TakeBuffer(uint32_t count) {
    VertexBatch& b = g_batch;
    b.current = b.active == GR_BatchStore::SharedBuffer ? SharedBufferFor(count * b.vertexSize) : PoolBufferFor(count);
    if (!b.current) return false;
    // A failed lock leaves `data` null, so the result is false and Request falls back to plain
    // memory for this batch alone; the chosen store stays as it is.
    b.current->Lock();
    b.base = b.current->data;
    return b.base != nullptr;
}

void TakePlainMemory(uint32_t count) {
    VertexBatch& b = g_batch;
    // Set here as well as in Request, because this is also the way out when a device buffer fails;
    // HasRoom, Append and DrawBatch all go by it.
    b.active = GR_BatchStore::UserPointers;
    const uint32_t bytes = count * b.vertexSize;
    if (b.userCapacity < bytes) {
        // Nothing is copied on growth, since a new batch has no vertices yet. Dropping the old
        // array first also avoids holding both at once.
        b.user.reset();
        while (b.userCapacity < bytes) b.userCapacity *= 2;
    }
    if (!b.user) b.user.reset(new uint8_t[b.userCapacity]);
    b.base = b.user.get();
}

// The units differ by store: bytes for the shared buffer, vertices for a pool buffer. After a
// frame's end `current` is null, which counts as no room and forces a new batch.
bool HasRoom(uint32_t count) {
    const VertexBatch& b = g_batch;
    switch (b.active) {
        case GR_BatchStore::UserPointers:
            return (b.userCount + count) * b.vertexSize <= b.userCapacity;
        case GR_BatchStore::SharedBuffer:
            return b.current && b.current->used + count * b.vertexSize <= b.current->capacity;
        default:
            return b.current && b.current->used + count <= b.current->capacity;
    }
}

// Room must have been settled before, by HasRoom or by taking a store. In the shared buffer with
// lockStart 2400, used 2448 and 24-byte vertices, the result is base + 48, and 4 new vertices move
// `used` to 2544.
void* Append(uint32_t count) {
    VertexBatch& b = g_batch;
    uint8_t* at;
    switch (b.active) {
        case GR_BatchStore::UserPointers:
            at = b.base + size_t(b.vertexSize) * b.userCount;
            b.userCount += count;
            break;
        case GR_BatchStore::SharedBuffer:
            at = b.base + (b.current->used - b.current->lockStart);
            b.current->used += count * b.vertexSize;
            break;
        default:
            at = b.base + size_t(b.vertexSize) * (b.current->used - b.current->lockStart);
            b.current->used += count;
            break;
    }
    return at;
}

// Draws `buffer` from its lock start in the batch's format.
void DrawBuffer(IGfxDevice* device, int32_t kind, uint32_t primitives, DeviceVertexBuffer* buffer, uint32_t format,
                VertexFormat* script, uint32_t stride) {
    // The stream offset is in bytes: a lock start of 100 vertices of 24 bytes becomes 2400, while
    // a byte-counted start is taken as it is. The draw then begins at vertex 0, so a batch in the
    // shared buffer need not start at a multiple of its vertex size.
    const uint32_t offset = buffer->Has(DeviceVertexBuffer::ByteCounted) ? buffer->lockStart
                                                                         : buffer->lockStart * buffer->vertexSize;
    SetVertexFormat(device, format, script);
    device->SetStreamSource(0, buffer->buffer, offset, stride);
    device->DrawPrimitive(kind, 0, primitives);
    ++g_GRBatchStats.drawCalls;
}

// The buffer is unlocked even when nothing is drawn, so that a wrap or a new lock never meets a
// lock that is still open.
void DrawBatch(uint32_t count) {
    VertexBatch& b = g_batch;
    DeviceVertexBuffer* buffer = b.active == GR_BatchStore::UserPointers ? nullptr : b.current;
    if (buffer) buffer->Unlock();
    const uint32_t primitives = PrimitiveCount(b.kind, count);
    // The comparison relies on the triangle kinds being numbered above points and lines. Triangles
    // are counted even without a device, draw calls only when one is made.
    if (b.kind >= GFX_PT_TRIANGLELIST) g_GRBatchStats.trianglesThisFrame += primitives;
    IGfxDevice* device = GR_Device();
    if (primitives < 1 || !device) return;
    if (buffer) {
        DrawBuffer(device, b.kind, primitives, buffer, b.format, b.script.get(), b.vertexSize);
        return;
    }
    SetVertexFormat(device, b.format, b.script.get());
    device->DrawPrimitiveUP(b.kind, primitives, b.base, b.vertexSize);
    ++g_GRBatchStats.drawCalls;
}

// Vertices written since the batch began.
uint32_t PendingCount() {
    const VertexBatch& b = g_batch;
    if (b.active == GR_BatchStore::UserPointers || !b.current) return b.userCount;
    const uint32_t written = b.current->used - b.current->lockStart;
    return b.active == GR_BatchStore::SharedBuffer ? written / b.vertexSize : written;
}

// Leaves the device buffers and their `used` alone, so the next batch follows the last one there,
// while plain memory is filled from its start again. The break flag keeps a request from joining a
// batch that is no longer there.
void Empty() {
    VertexBatch& b = g_batch;
    b.kind = -1;
    b.texture = nullptr;
    b.type = 0;
    b.script = nullptr;
    b.breakFlag = true;
    b.userCount = 0;
}

}  // namespace

// ---- device vertex buffers ----

bool DeviceVertexBuffer::Create(uint32_t formatCode, uint32_t count, uint32_t options) {
    format = formatCode;
    vertexSize = script ? uint32_t(script->vertexSize) : SizeOfFormat(formatCode);
    capacity = count;
    stamp = 0;
    // The ByteCounted bit has the same value in the options and in the flags, and must be in place
    // before CapacityBytes, which chooses its unit by it.
    flags = options & ByteCounted;
    const uint32_t length = CapacityBytes();
    // A script format has no fixed-function code; its layout comes from the vertex declaration set
    // at the draw.
    const uint32_t fvf = formatCode & GR_USER_VERTEX_FORMAT ? 0 : formatCode;
    IGfxDevice* device = GR_Device();
    bool dynamic = (options & Dynamic) != 0;
    GfxResult result = GFX_E_FAIL;
    if (device)
        result = dynamic ? device->CreateVertexBuffer(length, GFX_USAGE_DYNAMIC, fvf, GFX_POOL_SYSTEMMEM, &buffer)
                         : device->CreateVertexBuffer(length, GFX_USAGE_WRITEONLY, fvf,
                                                      g_GRDevice.extended ? GFX_POOL_DEFAULT : GFX_POOL_MANAGED,
                                                      &buffer);
    // The second try asks for a write-only buffer in the default pool, whatever was wanted first.
    if (result < 0 && device) {
        dynamic = false;
        result = device->CreateVertexBuffer(length, GFX_USAGE_WRITEONLY, fvf, GFX_POOL_DEFAULT, &buffer);
    }
    if (result < 0) {
        buffer = nullptr;
        if (options & GR_VB_SILENT) return false;
        Runtime_Error("Fatal Error: Can not create vertex buffer of size %d bytes\n%d vertex buffers allocated with "
                      "total size of %d KB\n",
                      int32_t(length), g_GRBatchStats.buffersCreated, int32_t(g_GRBatchStats.bytesCreated / 1024));
        return false;
    }
    // Set only when the dynamic buffer itself was made. After the second try the buffer is static,
    // and Lock and Update must not use the discard or no-overwrite flags on it.
    if (dynamic) flags |= Dynamic;
    ++g_GRBatchStats.buffersCreated;
    g_GRBatchStats.bytesCreated += length;
    return true;
}

void DeviceVertexBuffer::Lock() {
    // A lock already open is kept with its lockStart, from which the pending vertices are counted.
    if (Has(Locked) || !buffer) return;
    lockStart = used;
    const uint32_t start = Has(ByteCounted) ? used : used * vertexSize;
    uint32_t lockFlags = 0;
    if (Has(Dynamic)) {
        // A pool buffer's first lock of the frame may take fresh storage: what it held has rested.
        const bool fresh = used == 0 || (!Has(ByteCounted) && !Has(LockedThisFrame));
        // No-overwrite promises the device that ranges already handed to it stay untouched, which
        // holds because `used` only moves past them. A pool buffer with 300 vertices of 24 bytes
        // used earlier in the frame is thus locked from byte 7200.
        lockFlags = fresh ? GFX_LOCK_DISCARD : GFX_LOCK_NOOVERWRITE;
    }
    // Set before the lock is tried, so GR_Batch_EndFrame stamps and rewinds the buffer even when
    // the lock fails.
    flags |= LockedThisFrame;
    void* locked = nullptr;
    if (buffer->Lock(start, CapacityBytes() - start, &locked, lockFlags) < 0) return;
    data = static_cast<uint8_t*>(locked);
    flags |= Locked;
}

// Does nothing on a buffer that is not locked, so callers need not check first.
void DeviceVertexBuffer::Unlock() {
    if (!Has(Locked)) return;
    buffer->Unlock();
    flags &= ~Locked;
    data = nullptr;
}

void DeviceVertexBuffer::Update(const void* source, uint32_t length) {
    if (Has(Locked) || !source || !buffer) return;
    // Cut to the buffer: 5000 bytes for 100 vertices of 24 bytes copy 2400. `used` and lockStart
    // are left as they are.
    const uint32_t bytes = std::min(length, CapacityBytes());
    void* locked = nullptr;
    if (buffer->Lock(0, bytes, &locked, Has(Dynamic) ? GFX_LOCK_DISCARD : 0) < 0) {
        Error_ReportRuntime("Error: Could not update vertex buffer", false);
        return;
    }
    std::memcpy(locked, source, bytes);
    if (buffer->Unlock() < 0) Error_ReportRuntime("Error: Could not unlock vertex buffer", false);
}

// Leaves the record on the list; Destroy does the unlinking. A second call finds no buffer and
// does nothing.
void DeviceVertexBuffer::Release() {
    if (buffer) buffer->Release();
    buffer = nullptr;
    data = nullptr;
    flags &= ~Locked;
}

// ---- the batch ----

void GR_Batch_Init() {
    // When both options are set, the one for no vertex buffers wins.
    g_batch.store = g_Options.noVertexBuffers      ? GR_BatchStore::UserPointers
                    : g_Options.singleVertexBuffer ? GR_BatchStore::SharedBuffer
                                                   : GR_BatchStore::PoolPerFormat;
}

GR_BatchStore GR_Batch_Store() { return g_batch.store; }

uint32_t GR_Batch_VertexSize(int32_t type) { return SizeOfFormat(FormatOf(type)); }

uint64_t GR_Batch_Frame() { return g_batch.frame; }

uint64_t GR_Batch_Generation() { return g_batch.generation; }

namespace {
// A request in a vertex type, or in a script format (whose id is then the type).
void* Request(int32_t kind, DeviceTexture* texture, int32_t type, const VertexFormatRef* script, uint32_t count) {
    VertexBatch& b = g_batch;
    // A request that joins the batch moves the count by one, and one that starts a new batch by
    // two, because the flush below counts as well.
    ++b.generation;
    VertexFormat* const wanted = script ? script->get() : nullptr;
    // Pending render state bars joining, since vertices already in the batch were meant for the
    // state before it.
    if (texture == b.texture && kind == b.kind && type == b.type && wanted == b.script.get() &&
        !g_GPUState.Dirty() && !b.breakFlag && HasRoom(count))
        return Append(count);
    // Comes before the fields are overwritten, because the old batch is drawn from them. With
    // nothing to draw it still sends the pending state.
    GR_Batch_Flush();
    const uint32_t size = wanted ? uint32_t(wanted->vertexSize) : GR_Batch_VertexSize(type);
    // The flush has already emptied the batch, so a refused request leaves nothing half set.
    if (size == 0) return nullptr;
    b.texture = texture;
    b.kind = kind;
    b.type = type;
    b.script = wanted ? *script : nullptr;
    b.format = FormatOf(type);
    b.vertexSize = size;
    // Chosen anew for each batch, so requests move to plain memory while there is no device and
    // return to the chosen store when there is one.
    b.active = GR_Device() ? b.store : GR_BatchStore::UserPointers;
    if (b.active == GR_BatchStore::UserPointers || !TakeBuffer(count)) TakePlainMemory(count);
    b.breakFlag = BreaksBatch(kind);
    return Append(count);
}
}  // namespace

void* GR_Batch_AllocVerts(int32_t kind, DeviceTexture* texture, int32_t type, uint32_t count) {
    if (!(uint32_t(type) & GR_USER_VERTEX_FORMAT)) return Request(kind, texture, type, nullptr, count);
    // The local reference keeps the format alive until Request has taken its own.
    const VertexFormatRef script = GR_VertexFormat_Hold(type);
    return Request(kind, texture, type, script ? &script : nullptr, count);
}

void* GR_Batch_AllocFormatVerts(int32_t kind, DeviceTexture* texture, const VertexFormatRef& format, uint32_t count) {
    // `format` must not be null; its id is read at once.
    return Request(kind, texture, format->id, &format, count);
}

void GR_Batch_ReturnVerts(uint32_t count) {
    VertexBatch& b = g_batch;
    if (b.kind == -1) return;
    if (b.active == GR_BatchStore::UserPointers || !b.current) {
        b.userCount -= std::min(count, b.userCount);
        return;
    }
    DeviceVertexBuffer& buffer = *b.current;
    const uint32_t units = b.active == GR_BatchStore::SharedBuffer ? count * b.vertexSize : count;
    // Never goes back past the start of the batch. With lockStart 2400 and used 2448, giving back
    // 5 vertices of 24 bytes takes off 48 bytes and not 120.
    buffer.used -= std::min(units, buffer.used - buffer.lockStart);
}

void GR_Batch_Flush() {
    ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_GraphicsFlush);
    VertexBatch& b = g_batch;
    ++b.generation;
    if (b.kind != -1) {
        DeviceVertexBuffer* pool = b.active == GR_BatchStore::PoolPerFormat ? b.current : nullptr;
        if (pool) g_GRBatchStats.largestPoolUse = std::max(g_GRBatchStats.largestPoolUse, pool->used);
        // The texture is bound only now, since requests merely note it. The pending render state
        // goes out after the draw, so it applies to what follows and not to these vertices.
        GR_D3D_SetTexture(GR_Shader_BaseTextureStage(), b.texture);
        DrawBatch(PendingCount());
        // On adapters that misdraw a buffer written after a draw, every batch gets a fresh one.
        if (pool && g_GRDevice.freshBufferPerBatch) pool->used = pool->capacity;
        Empty();
    }
    g_GPUState.Flush();
}

// Draws nothing: vertices still pending are forgotten by Empty, so they must be flushed before.
void GR_Batch_EndFrame() {
    VertexBatch& b = g_batch;
    for (DeviceVertexBuffer* buffer = b.head; buffer; buffer = buffer->next) {
        buffer->Unlock();
        if (!buffer->Has(DeviceVertexBuffer::LockedThisFrame)) continue;
        // Pool buffers start over because they rest before reuse. The shared buffer gets no rest,
        // so it keeps its position across frames and goes back to 0 only on a wrap.
        if (!buffer->Has(DeviceVertexBuffer::ByteCounted)) buffer->used = 0;
        buffer->stamp = b.frame;
        buffer->flags &= ~DeviceVertexBuffer::LockedThisFrame;
    }
    g_GRBatchStats.trianglesThisFrame = 0;
    ++b.frame;
    ++b.generation;
    b.current = nullptr;
    Empty();
    // With one buffer for each batch, smaller ones waste less. This affects buffers made from now
    // on.
    if (g_GRDevice.freshBufferPerBatch) b.poolMinimum = kFreshPoolMinimum;
}

void GR_Batch_FreeBuffers() {
    VertexBatch& b = g_batch;
    GR_VertexBuffer_ReleaseAll();
    while (b.head) Destroy(b.head);
    b.user.reset();
    Empty();
}

void GR_VertexBuffer_DrawFrozen(int32_t kind, uint32_t count, DeviceTexture* texture, DeviceVertexBuffer* buffer) {
    if (!buffer || count < 1) return;
    // Pending vertices come first to keep the drawing order, and the flush also sends the state
    // this draw needs. It may bind the batch's texture, so this draw's own texture is set after
    // it.
    GR_Batch_Flush();
    GR_D3D_SetTexture(GR_Shader_BaseTextureStage(), texture);
    const uint32_t primitives = PrimitiveCount(kind, count);
    IGfxDevice* device = GR_Device();
    if (primitives < 1 || !device) return;
    buffer->Unlock();
    DrawBuffer(device, kind, primitives, buffer, buffer->format, buffer->script.get(), buffer->vertexSize);
}

void GR_Batch_ForgetBindings() {
    // No binding needs to be cleared here, as each draw from a device buffer sets the vertex
    // format and the stream anew.
    if (g_batch.kind != -1) GR_Batch_Flush();
    Empty();
}

DeviceVertexBuffer* GR_Batch_CreateStaticBuffer(const VertexFormatRef& format, uint32_t count) {
    // Goes past NewBuffer on purpose: a failure here must not switch the whole batch to plain
    // memory.
    return ListedBuffer(uint32_t(format->id), format, count, GR_VB_SILENT);
}

void GR_Batch_DestroyBuffer(DeviceVertexBuffer* buffer) { Destroy(buffer); }

void GR_Batch_ResetState() {
    // Must come before the record is overwritten, which would lose the head of the list and with
    // it the buffers.
    GR_Batch_FreeBuffers();
    const uint64_t generation = g_batch.generation;
    g_batch = VertexBatch();
    g_batch.generation = generation + 1;  // never handed out twice
    g_GRBatchStats = GR_BatchStats{};
}
