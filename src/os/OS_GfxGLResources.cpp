// The OpenGL back end's surfaces, textures and vertex buffers. Row 0 of every GL image holds the
// top row of the picture, so pixels move between memory and GL without flipping.
//
// Textures that a lock may reach (system memory, managed, dynamic) keep their pixels in memory as
// well; a lock hands out that memory and an unlock uploads the locked rectangle. Render targets
// made lockable are read back at lock time instead. Multisampled and depth surfaces cannot be
// locked.
#include <algorithm>
#include <cstring>

#include "os/OS_GfxGL.h"

namespace gfxgl {

namespace {

// The right and bottom edges are exclusive and an empty rectangle is refused, so an accepted one
// is at least 1 by 1. In a 64 by 64 picture {0, 0, 64, 64} passes and {10, 0, 10, 5} fails.
bool ValidRect(const GfxRect& r, int32_t width, int32_t height) {
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.left < r.right &&
           r.top < r.bottom;
}

// A null rectangle means the whole picture. A given one comes back unchecked, so both LockRect
// methods run ValidRect on the result.
GfxRect WholeOr(const GfxRect* rect, int32_t width, int32_t height) {
    return rect ? *rect : GfxRect{0, 0, width, height};
}

// Acts on the texture bound to the active unit, so the caller binds first. The swizzle is stored
// in the texture, so setting it once at creation is enough.
void ApplySwizzle(const PixelFormat& pixel) {
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, pixel.swizzle);
}

// Unpack and pack rows `pitch` bytes apart, byte-aligned.
void SetRowLength(GLenum rowLength, GLenum alignment, const PixelFormat& pixel, int32_t pitch) {
    // The default alignment of 4 would make GL expect padding after rows whose byte count is not a
    // multiple of four.
    glPixelStorei(alignment, 1);
    // GL counts the row length in pixels: a pitch of 256 at 4 bytes a pixel gives 64. The pitch
    // must therefore be a multiple of the pixel size.
    glPixelStorei(rowLength, pitch / pixel.bytes);
}

}  // namespace

// ---- surfaces ----

void SurfaceGL::Attach(GLenum target, GLenum attachment) const {
    // A nonzero renderbuffer name decides which kind of storage is attached. The call changes the
    // framebuffer currently bound to `target`.
    if (renderbuffer)
        glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, renderbuffer);
    else
        glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, texture, level);
}

GLenum SurfaceGL::AttachmentPoint(int32_t index) const {
    // Depth formats have one fixed attachment point, so the index matters for colour surfaces
    // only.
    if (pixel->depth) return pixel->stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    return GLenum(GL_COLOR_ATTACHMENT0 + index);
}

// Copies a rectangle of the surface into `data`, whose first byte receives the rectangle's top
// left pixel. The scratch framebuffer stays bound for reading afterwards.
void SurfaceGL::ReadPixels(const GfxRect& rect, void* data, int32_t pitch) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, context->scratchRead);
    Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    SetRowLength(GL_PACK_ROW_LENGTH, GL_PACK_ALIGNMENT, *pixel, pitch);
    glReadPixels(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, pixel->dataFormat,
                 pixel->dataType, data);
    // The row length is context state; left set, it would skew the next read that expects tightly
    // packed rows.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // Attaching renderbuffer 0 detaches whatever is there, a texture too. Otherwise the scratch
    // framebuffer would keep hold of the surface's storage after its name is deleted.
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
}

// `data` points at the first pixel of the rectangle, not of the picture, and `pitch` is the step
// between its rows in memory. Only surfaces backed by a texture can be written this way. The
// scratch unit stays active on return.
void SurfaceGL::WritePixels(const GfxRect& rect, const void* data, int32_t pitch) const {
    glActiveTexture(ContextGL::kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, texture);
    SetRowLength(GL_UNPACK_ROW_LENGTH, GL_UNPACK_ALIGNMENT, *pixel, pitch);
    glTexSubImage2D(GL_TEXTURE_2D, level, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                    pixel->dataFormat, pixel->dataType, data);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Locks through a temporary copy that holds just the rectangle, so the pitch is the rectangle's
// and not the surface's: 16 by 8 pixels at 4 bytes give a pitch of 64 and 512 bytes. The pointer
// handed out is good until UnlockRect frees the copy. One lock at a time is allowed.
GfxResult SurfaceGL::LockRect(GfxLockedRect& locked, const GfxRect* rect, uint32_t flags) {
    const GfxRect r = WholeOr(rect, desc.width, desc.height);
    if (!lockable || renderbuffer || m_locked || !context->Usable() || !ValidRect(r, desc.width, desc.height))
        return GFXERR_INVALIDCALL;
    locked.pitch = (r.right - r.left) * pixel->bytes;
    m_staging.assign(size_t(locked.pitch) * size_t(r.bottom - r.top), 0);
    // A discarding lock skips the slow read back and shows zeros. The unlock still writes the
    // whole rectangle, so pixels the caller leaves alone become zero.
    if (!(flags & GFX_LOCK_DISCARD)) ReadPixels(r, m_staging.data(), locked.pitch);
    locked.bits = m_staging.data();
    m_lockRect = r;
    m_lockFlags = flags;
    m_locked = true;
    return GFX_OK;
}

GfxResult SurfaceGL::UnlockRect() {
    if (!m_locked) return GFXERR_INVALIDCALL;
    m_locked = false;
    // The context may have become unusable since the lock. The pixels are then dropped, but the
    // lock still ends and the call succeeds.
    if (!(m_lockFlags & GFX_LOCK_READONLY) && context->Usable())
        WritePixels(m_lockRect, m_staging.data(), (m_lockRect.right - m_lockRect.left) * pixel->bytes);
    m_staging.clear();
    // Clearing alone keeps the capacity; this asks for the memory back, since the copy is needed
    // only between lock and unlock.
    m_staging.shrink_to_fit();
    return GFX_OK;
}

// Earlier GL errors are cleared first, so the check at the end speaks for this surface alone.
// After a failure the names already made are left for the destructor.
bool StandaloneSurfaceGL::Create() {
    // Multisampled and depth surfaces are renderbuffers; the rest are textures, so that a copy or
    // a lock can reach them.
    ClearErrors();
    if (desc.multiSampleType > 1 || pixel->depth) {
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        // A sample count of 0 asks for ordinary storage, which is what a depth surface with a
        // multisample type of 0 or 1 gets.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, desc.multiSampleType > 1 ? desc.multiSampleType : 0,
                                         pixel->internalFormat, desc.width, desc.height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    } else {
        glGenTextures(1, &texture);
        glActiveTexture(ContextGL::kScratchUnit);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(pixel->textureFormat), desc.width, desc.height, 0, pixel->dataFormat,
                     pixel->dataType, nullptr);
        // Only level 0 exists. With GL's default maximum level the texture would count as
        // incomplete under a mipmapping filter.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        ApplySwizzle(*pixel);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    return glGetError() == GL_NO_ERROR;
}

StandaloneSurfaceGL::~StandaloneSurfaceGL() {
    if (!context->Usable()) return;
    if (renderbuffer) glDeleteRenderbuffers(1, &renderbuffer);
    if (texture) glDeleteTextures(1, &texture);
}

// Each level halves the size but never drops below 1: level 7 of a 256 by 64 texture is 2 by 1.
// The GL name is copied here, so the owner must have generated it before its level surfaces are
// made.
LevelSurfaceGL::LevelSurfaceGL(TextureGL* owner, int32_t levelIndex)
    : SurfaceGL(owner->context, owner->desc, owner->pixel), m_owner(owner) {
    desc.width = std::max(owner->desc.width >> levelIndex, 1);
    desc.height = std::max(owner->desc.height >> levelIndex, 1);
    texture = owner->name;
    level = levelIndex;
}

// A level surface has no count of its own. Holding one keeps the whole texture alive, which in
// turn deletes its level surfaces when it goes.
uint32_t LevelSurfaceGL::AddRef() { return m_owner->AddRef(); }
uint32_t LevelSurfaceGL::Release() { return m_owner->Release(); }

// Locking through the surface or through the texture reaches the same record, so a level locked
// one way is refused the other way.
GfxResult LevelSurfaceGL::LockRect(GfxLockedRect& locked, const GfxRect* rect, uint32_t flags) {
    return m_owner->LockRect(level, locked, rect, flags);
}

GfxResult LevelSurfaceGL::UnlockRect() { return m_owner->UnlockRect(level); }

// ---- textures ----

TextureGL::TextureGL(ContextPtr context, int32_t width, int32_t height, int32_t levels, uint32_t usage, int32_t pool,
                     const PixelFormat* pixel)
    : context(std::move(context)), desc{pixel->format, usage, pool, 0, width, height}, pixel(pixel) {
    // A count of 0 or less asks for the full chain, down to 1 by 1. The loop stops when the larger
    // side shifts to zero: 256 gives 9 levels.
    int32_t count = levels;
    if (count <= 0)
        for (count = 1; std::max(width, height) >> count; ++count) {
        }
    m_levels.resize(size_t(count));
}

// Textures in the default pool without the dynamic flag have no copy in memory, so they can be
// neither locked nor the source of CopyTo.
bool TextureGL::KeepsPixels() const {
    return desc.pool != GFX_POOL_DEFAULT || (desc.usage & GFX_USAGE_DYNAMIC);
}

bool TextureGL::Create() {
    ClearErrors();
    // A system memory texture gets no GL name. The rest of the class tests `name` before it
    // uploads or deletes.
    if (desc.pool != GFX_POOL_SYSTEMMEM) {
        glGenTextures(1, &name);
        glActiveTexture(ContextGL::kScratchUnit);
        glBindTexture(GL_TEXTURE_2D, name);
        for (int32_t level = 0; level < GetLevelCount(); ++level)
            glTexImage2D(GL_TEXTURE_2D, level, GLint(pixel->textureFormat), std::max(desc.width >> level, 1),
                         std::max(desc.height >> level, 1), 0, pixel->dataFormat, pixel->dataType, nullptr);
        // The chain may be shorter than a full one, and sampling would find the texture incomplete
        // if GL expected levels beyond the last.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GetLevelCount() - 1);
        ApplySwizzle(*pixel);
        glBindTexture(GL_TEXTURE_2D, 0);
        if (glGetError() != GL_NO_ERROR) return false;
    }
    // This comes after the name is generated, because each level surface copies it. The memory
    // copy of a level is tightly packed and starts as zeros.
    for (int32_t level = 0; level < GetLevelCount(); ++level) {
        Level& record = m_levels[size_t(level)];
        record.surface = new LevelSurfaceGL(this, level);
        record.surface->lockable = KeepsPixels();
        if (KeepsPixels())
            record.pixels.assign(size_t(record.surface->desc.width) * size_t(record.surface->desc.height) *
                                     size_t(pixel->bytes),
                                 0);
    }
    return true;
}

TextureGL::~TextureGL() {
    // The surfaces are deleted directly, since their Release would only lower this texture's own
    // count.
    for (Level& record : m_levels) delete record.surface;
    if (name && context->Usable()) glDeleteTextures(1, &name);
}

GfxResult TextureGL::GetLevelDesc(int32_t level, GfxSurfaceDesc& out) {
    if (level < 0 || level >= GetLevelCount()) return GFXERR_INVALIDCALL;
    out = m_levels[size_t(level)].surface->desc;
    return GFX_OK;
}

// The reference is added to the texture, and the caller gives it back by calling Release on the
// surface.
GfxResult TextureGL::GetSurfaceLevel(int32_t level, GfxSurface** surface) {
    if (level < 0 || level >= GetLevelCount()) return GFXERR_INVALIDCALL;
    AddRef();
    *surface = m_levels[size_t(level)].surface;
    return GFX_OK;
}

// Hands out a pointer into the level's own memory, with the pitch of the full level. At 64 pixels
// wide and 4 bytes each, a rectangle starting at left 8, top 2 begins at byte 2 * 256 + 32 = 544.
// Each level has its own lock, so different levels may be locked at once.
GfxResult TextureGL::LockRect(int32_t level, GfxLockedRect& locked, const GfxRect* rect, uint32_t flags) {
    if (level < 0 || level >= GetLevelCount() || !KeepsPixels()) return GFXERR_INVALIDCALL;
    Level& record = m_levels[size_t(level)];
    const GfxSurfaceDesc& size = record.surface->desc;
    const GfxRect r = WholeOr(rect, size.width, size.height);
    if (record.locked || !ValidRect(r, size.width, size.height)) return GFXERR_INVALIDCALL;
    locked.pitch = size.width * pixel->bytes;
    locked.bits = record.pixels.data() + size_t(r.top) * size_t(locked.pitch) + size_t(r.left) * size_t(pixel->bytes);
    record.locked = true;
    record.lockRect = r;
    record.lockFlags = flags;
    return GFX_OK;
}

GfxResult TextureGL::UnlockRect(int32_t level) {
    if (level < 0 || level >= GetLevelCount() || !m_levels[size_t(level)].locked) return GFXERR_INVALIDCALL;
    Level& record = m_levels[size_t(level)];
    record.locked = false;
    // Without a GL name the change simply stays in memory, from where CopyTo can carry it to
    // another texture.
    if (name && context->Usable() && !(record.lockFlags & GFX_LOCK_READONLY)) Upload(level, record.lockRect);
    return GFX_OK;
}

// Finds the first pixel as LockRect does. Passing the full level's pitch makes GL step over the
// pixels outside the rectangle.
void TextureGL::Upload(int32_t level, const GfxRect& rect) {
    const Level& record = m_levels[size_t(level)];
    const int32_t pitch = record.surface->desc.width * pixel->bytes;
    record.surface->WritePixels(
        rect, record.pixels.data() + size_t(rect.top) * size_t(pitch) + size_t(rect.left) * size_t(pixel->bytes),
        pitch);
}

uint32_t TextureGL::SetPriority(uint32_t priority) {
    const uint32_t old = m_priority;
    m_priority = priority;
    return old;
}

// Sends this texture's memory copy to another of equal size and format. Equal top sizes make the
// shared levels match too, so whole levels can be copied; when the level counts differ, only the
// levels both have are touched.
GfxResult TextureGL::CopyTo(TextureGL& destination) {
    if (!KeepsPixels() || destination.desc.width != desc.width || destination.desc.height != desc.height ||
        destination.desc.format != desc.format || !context->Usable())
        return GFXERR_INVALIDCALL;
    const int32_t count = std::min(GetLevelCount(), destination.GetLevelCount());
    for (int32_t level = 0; level < count; ++level) {
        const Level& from = m_levels[size_t(level)];
        Level& to = destination.m_levels[size_t(level)];
        // The destination's memory must follow as well, or a later lock would show the old pixels
        // and its unlock would upload them again.
        if (destination.KeepsPixels()) to.pixels = from.pixels;
        const GfxSurfaceDesc& size = to.surface->desc;
        if (destination.name)
            to.surface->WritePixels({0, 0, size.width, size.height}, from.pixels.data(), size.width * pixel->bytes);
    }
    return GFX_OK;
}

// ---- vertex buffers ----

VertexBufferGL::VertexBufferGL(ContextPtr contextIn, uint32_t length, bool streaming)
    : context(std::move(contextIn)), m_memory(length), m_usage(streaming ? GL_STREAM_DRAW : GL_STATIC_DRAW) {
    ClearErrors();
    glGenBuffers(1, &name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    // Only storage is set aside here. The contents live in m_memory and reach GL through Prepare.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(length), nullptr, m_usage);
}

VertexBufferGL::~VertexBufferGL() {
    if (context->Usable()) glDeleteBuffers(1, &name);
}

// A size of 0 means up to the end: offset 400 in a 1000-byte buffer gives 600. The offset is
// checked first so that the subtraction cannot wrap, and the size is compared with what remains
// because offset plus size could overflow.
GfxResult VertexBufferGL::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) {
    if (m_locked || offset > m_memory.size()) return GFXERR_INVALIDCALL;
    if (size == 0) size = uint32_t(m_memory.size()) - offset;
    if (size > m_memory.size() - offset) return GFXERR_INVALIDCALL;
    *data = m_memory.data() + offset;
    m_lockOffset = offset;
    m_lockSize = size;
    m_lockFlags = flags;
    m_locked = true;
    return GFX_OK;
}

// Sends no vertex data. It only widens the pending span, which Prepare uploads later, so several
// locks can share one upload.
GfxResult VertexBufferGL::Unlock() {
    if (!m_locked) return GFXERR_INVALIDCALL;
    m_locked = false;
    if (!context->Usable() || m_lockSize == 0 || (m_lockFlags & GFX_LOCK_READONLY)) return GFX_OK;
    const size_t start = m_lockOffset, end = start + m_lockSize;
    // New storage lets GL finish earlier draws from the old one without waiting. The older
    // contents are given up, so the pending span restarts with this lock alone.
    if (m_lockFlags & GFX_LOCK_DISCARD) {
        glBindBuffer(GL_ARRAY_BUFFER, name);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_memory.size()), nullptr, m_usage);
        m_pendingStart = start;
        m_pendingEnd = end;
    } else if (m_pendingStart == m_pendingEnd) {
        m_pendingStart = start;
        m_pendingEnd = end;
    } else {
        // One span covers both locks and the gap between them: 0 to 100 joined with 300 to 400
        // becomes 0 to 400. The gap is harmless to send, as m_memory holds the current bytes
        // there.
        m_pendingStart = std::min(m_pendingStart, start);
        m_pendingEnd = std::max(m_pendingEnd, end);
    }
    return GFX_OK;
}

// Uploads the part of the pending span that lies in the given range, and must run before a draw
// that reads it. With 0 to 400 pending, a range of 100 to 500 sends 100 to 400 and leaves 0 to 100
// pending.
void VertexBufferGL::Prepare(size_t offset, size_t size) {
    const size_t start = std::max(m_pendingStart, offset), end = std::min(m_pendingEnd, offset + size);
    if (start >= end) return;
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(start), GLsizeiptr(end - start), m_memory.data() + start);
    // What was sent leaves the pending span from the side it touches; a span sent from its middle
    // stays pending whole and is sent again when drawn.
    if (start == m_pendingStart) m_pendingStart = end;
    else if (end == m_pendingEnd) m_pendingEnd = start;
    // Unlock recognises an empty span by its equal ends, so a used-up span is reset to that form.
    if (m_pendingStart >= m_pendingEnd) m_pendingStart = m_pendingEnd = 0;
}

}  // namespace gfxgl
