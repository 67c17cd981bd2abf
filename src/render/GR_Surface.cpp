// The surface table, the render-target stack and drawing surfaces.
#include "render/GR_Surface.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "core/Error_Runtime.h"
#include "render/GR_AppSurface.h"
#include "render/GR_Batch.h"
#include "render/GR_Bitmap.h"
#include "render/GR_Device.h"
#include "render/GR_Quad.h"
#include "render/GR_ReadBack.h"
#include "render/GR_RoomHooks.h"
#include "render/GR_Texture.h"
#include "render/GR_Transform.h"
#include "render/GR_View.h"

namespace {

constexpr int32_t kTargets = GR_RENDER_TARGETS;
constexpr const char* kStackFull =
    "surface stack is full - ensure surface_reset_target() is called for each surface_set_target().";
constexpr const char* kNoSurface = "Trying to use non-existing surface.";

// What an index-0 set saves and the matching reset restores.
struct SavedTarget {
    int32_t viewport[4];
    int32_t view[4];      // the view's position and size truncated toward zero
    uint32_t angleBits;   // the view angle's float, kept exactly
    bool orthographic;    // GR_SkipViewCulling
    int32_t targets[kTargets];
};

// One record holds everything this code remembers, so a full reset is a single assignment. The map
// keeps an entry at the same address until that entry is erased, which lets callers hold a
// SurfaceEntry pointer across the creation or release of other surfaces. The back of the saved
// vector is the innermost level.
struct SurfaceState {
    std::map<int32_t, SurfaceEntry> table;
    int32_t nextId = 0;
    int32_t current[kTargets] = {-1, -1, -1, -1};
    std::vector<SavedTarget> saved;
};
SurfaceState g_surfaces;

SurfaceEntry* Find(int32_t id) {
    const auto found = g_surfaces.table.find(id);
    return found == g_surfaces.table.end() ? nullptr : &found->second;
}

bool IsCurrentTarget(int32_t id) {
    for (int32_t target : g_surfaces.current)
        if (target == id) return true;
    return false;
}

// A freed id is no longer a target, nor put back by a reset: those fall back to the back buffer.
void ForgetTargetId(int32_t id) {
    for (int32_t& target : g_surfaces.current)
        if (target == id) target = -1;
    for (SavedTarget& level : g_surfaces.saved)
        for (int32_t& target : level.targets)
            if (target == id) target = -1;
}

// A negative id takes the next number not in the table, and the counter only moves forward: after
// ids 0, 1 and 2, freeing 1 still makes the next surface 3. A given id must already have an entry.
// The id is returned even when the texture slot comes back negative, so a result of 0 or more does
// not prove that there is a texture.
int32_t CreateWithKind(int32_t width, int32_t height, int32_t id, int32_t format) {
    SurfaceEntry* entry;
    if (id < 0) {
        SurfaceState& s = g_surfaces;
        while (Find(s.nextId)) ++s.nextId;
        id = s.nextId++;
        entry = &s.table[id];
        entry->id = id;
    } else {
        entry = Find(id);
        if (!entry) return -1;
        // Releasing keeps the table entry, so the pointer found above stays good. It also takes
        // the surface off the targets before its slot is overwritten.
        if (entry->slot >= 0) GR_Surface_ReleaseTexture(id);
    }
    entry->slot = GR_Texture_CreateRenderTarget(width, height, true, true, format);
    entry->width = width;
    entry->height = height;
    GR_AppSurface_RecordSize(id, width, height);
    return id;
}

// The casts drop the fraction of the view, so a view at 100.75 is saved as 100 and comes back as
// 100.0, and -3.7 comes back as -3. The angle goes through its bits and returns unchanged.
SavedTarget Save() {
    const GR_ViewState& v = g_GRView;
    SavedTarget s{{v.viewportX, v.viewportY, v.viewportWidth, v.viewportHeight},
                  {int32_t(v.viewX), int32_t(v.viewY), int32_t(v.viewWidth), int32_t(v.viewHeight)},
                  std::bit_cast<uint32_t>(v.viewAngle),
                  GR_SkipViewCulling,
                  {}};
    std::memcpy(s.targets, g_surfaces.current, sizeof s.targets);
    return s;
}

// All four target ids come back, not just index 0, so extra targets bound since the matching set
// are forgotten here as well. During the GUI pass the hook rebuilds the projection and the saved
// viewport and view go unused; otherwise both are applied again.
void Restore(const SavedTarget& s) {
    std::memcpy(g_surfaces.current, s.targets, sizeof s.targets);
    GR_SkipViewCulling = s.orthographic;
    const GR_RoomHooks& hooks = GR_GetRoomHooks();
    if (hooks.inGUIPass && hooks.inGUIPass() && hooks.restoreGUIProjection) {
        hooks.restoreGUIProjection();
    } else {
        GR_SetViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
        GR_ApplyViewRect(float(s.view[0]), float(s.view[1]), float(s.view[2]), float(s.view[3]),
                         std::bit_cast<float>(s.angleBits));
    }
    GR_View_MarkDirty();
}

// Binds a surface's texture as target 0 with the settings saved first.
bool SetTargetZero(int32_t id, const SurfaceEntry& entry, DeviceTexture* texture) {
    // The device's level is pushed before ours, so when it has no room nothing has been added to
    // the saved vector and the current target stays as it was.
    if (!GR_D3D_PushRenderTargets()) {
        Error_ReportRuntime(kStackFull, false);
        return false;
    }
    // The save has to come before the viewport, view and target id change below, because it copies
    // their present values for the matching reset.
    g_surfaces.saved.push_back(Save());
    if (!GR_D3D_SetRenderTargetTexture(0, texture)) return false;
    GR_SetViewport(0, 0, entry.width, entry.height);
    GR_ApplyViewRect(0, 0, float(entry.width), float(entry.height), 0);
    g_surfaces.current[0] = id;
    GR_View_MarkDirty();
    return true;
}

}  // namespace

int32_t GR_Surface_Create(int32_t width, int32_t height, int32_t id) {
    return CreateWithKind(width, height, id, 0);
}

int32_t GR_Surface_CreateSpecial(int32_t width, int32_t height, int32_t id, int32_t format) {
    // Only 1 and 2 pass through; a format of 7 or -1 becomes 0, the same value the plain create
    // uses.
    return CreateWithKind(width, height, id, format == 1 || format == 2 ? format : 0);
}

// The batch is flushed first because pending vertices may still draw with the texture about to go.
// The entry is then emptied, its slot set to -1, so the create call that follows does not release
// a second time and fills the same entry under the same id.
bool GR_Surface_Resize(int32_t id, int32_t width, int32_t height) {
    GR_Batch_Flush();
    SurfaceEntry* entry = GR_Surface_ReleaseTexture(id);
    if (!entry) return false;
    entry->slot = -1;
    entry->width = entry->height = 0;
    GR_AppSurface_RecordSize(id, 1, 1);
    return GR_Surface_Create(width, height, id) >= 0;
}

void GR_Surface_Free(int32_t id, bool force) {
    if (!force && id == GR_ApplicationSurfaceId()) return;
    GR_Batch_Flush();
    // The entry is erased only after the release has finished with it; a pointer obtained earlier
    // from GR_Surface_Get is dead from here on.
    if (GR_Surface_ReleaseTexture(id)) g_surfaces.table.erase(id);
}

SurfaceEntry* GR_Surface_ReleaseTexture(int32_t id) {
    SurfaceEntry* entry = Find(id);
    if (!entry) return nullptr;
    // The reset comes before the forgetting because it can bring the same id back. With surface 5
    // set twice in a row, resetting the inner level makes 5 current again, and ForgetTargetId then
    // turns that and every remaining saved mention into -1. Only afterwards is the texture let go.
    if (IsCurrentTarget(id)) GR_Surface_ResetTarget();
    ForgetTargetId(id);
    GR_D3D_ReleaseRenderTargetTexture(GR_Texture_GetDevice(entry->slot));
    GR_Texture_Free(entry->slot);
    entry->slot = -1;
    return entry;
}

std::vector<int32_t> GR_Surface_Ids() {
    std::vector<int32_t> ids;
    for (const auto& [id, entry] : g_surfaces.table) ids.push_back(id);
    return ids;
}

// Entries stay in the table while the textures are released, so each release can still find its
// own, and the table is cleared in one go at the end. The id counter is not touched, so surfaces
// made later do not reuse the old numbers.
void GR_Surface_FreeAll() {
    for (int32_t id : GR_Surface_Ids()) GR_Surface_ReleaseTexture(id);
    g_surfaces.table.clear();
    GR_AppSurface_Forget();
}

bool GR_Surface_Exists(int32_t id) { return Find(id) != nullptr; }

const SurfaceEntry* GR_Surface_Get(int32_t id) { return Find(id); }

int32_t GR_Surface_GetWidth(int32_t id) {
    // The application surface is answered from its own record before the table is searched, so its
    // size is given even when the table has no entry for it.
    if (id == GR_ApplicationSurfaceId()) return GR_AppSurface().width;
    const SurfaceEntry* entry = Find(id);
    return entry ? entry->width : -1;
}

int32_t GR_Surface_GetHeight(int32_t id) {
    if (id == GR_ApplicationSurfaceId()) return GR_AppSurface().height;
    const SurfaceEntry* entry = Find(id);
    return entry ? entry->height : -1;
}

int32_t GR_Surface_GetTexture(int32_t id) {
    const SurfaceEntry* entry = Find(id);
    return entry ? entry->slot : -1;
}

bool GR_Surface_SetTarget(int32_t index, int32_t id) {
    if (index < 0 || index >= kTargets || !GR_Device()) return false;
    // Vertices already batched belong to the target bound until now, so they are drawn before any
    // binding changes.
    GR_Batch_Flush();
    const SurfaceEntry* entry = Find(id);
    DeviceTexture* texture = entry ? GR_Texture_GetDevice(entry->slot) : nullptr;
    // The limit on saved levels is tested for every index, although only index 0 adds a level.
    if (!texture || int32_t(g_surfaces.saved.size()) >= GR_SURFACE_STACK_ENTRIES) return false;
    if (index == 0) return SetTargetZero(id, *entry, texture);
    // The id is recorded only after the device accepts the texture, so a refused bind leaves the
    // earlier id in place. Nothing is saved for indices 1 to 3; their ids go back with the
    // enclosing index-0 level.
    if (!GR_D3D_SetRenderTargetTexture(index, texture)) return false;
    g_surfaces.current[index] = id;
    return true;
}

bool GR_Surface_ResetTarget() {
    if (!GR_Device()) return false;
    GR_Batch_Flush();
    // The two stacks go together: a level the device gives back is always matched by ours, also
    // when the device refused to bind one of its surfaces again.
    if (GR_D3D_RenderTargetDepth() == 0 || g_surfaces.saved.empty()) {
        if (GR_D3D_RenderTargetDepth() > 0) GR_D3D_PopRenderTargets();
        g_surfaces.current[0] = -1;
        return false;
    }
    const bool restored = GR_D3D_PopRenderTargets();
    // The level is copied out because pop_back destroys the element. The device's targets are
    // already back at this point, so the viewport and view set by Restore apply to the target
    // being returned to.
    const SavedTarget level = g_surfaces.saved.back();
    g_surfaces.saved.pop_back();
    Restore(level);
    return restored;
}

void GR_Surface_SettleStack() {
    if (g_surfaces.saved.empty()) return;
    // A single level ends here when its reset succeeds. If that reset answers false, or if two or
    // more levels are left, control falls through and the whole stack is dropped.
    if (g_surfaces.saved.size() == 1 && GR_Surface_ResetTarget()) return;
    // No one saved level is the frame's own to go back to: the device's levels are popped after.
    g_surfaces.saved.clear();
    std::fill(std::begin(g_surfaces.current), std::end(g_surfaces.current), -1);
}

int32_t GR_Surface_CurrentTarget(int32_t index) {
    return index >= 0 && index < kTargets ? g_surfaces.current[index] : -1;
}

int32_t GR_Surface_StackDepth() { return int32_t(g_surfaces.saved.size()); }

void GR_Surface_Draw(int32_t id, float x, float y) {
    if (const SurfaceEntry* entry = Find(id)) GR_Texture_Draw(entry->slot, x, y);
}

void GR_Surface_DrawExt(int32_t id, float x, float y, float xScale, float yScale, float angle, uint32_t colour,
                        float alpha) {
    if (const SurfaceEntry* entry = Find(id))
        GR_Texture_DrawExt(entry->slot, 0, 0, x, y, xScale, yScale, angle * GR_DEGREES_TO_RADIANS, colour, alpha);
}

void GR_Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha) {
    const SurfaceEntry* entry = Find(id);
    // Written as !(width > 0), the test also turns away NaN, which width <= 0 would let through.
    // The entry's own size is checked because it divides below: a surface 64 wide drawn 160 wide
    // gets a scale of 2.5.
    if (!entry || !(width > 0) || !(height > 0) || entry->width <= 0 || entry->height <= 0) return;
    GR_Texture_DrawExt(entry->slot, 0, 0, x, y, width / float(entry->width), height / float(entry->height), 0, colour,
                       alpha);
}

bool GR_Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xScale, float yScale, uint32_t colour, float alpha) {
    const SurfaceEntry* entry = Find(id);
    if (!entry) {
        Error_ReportRuntime(kNoSurface, false);
        return false;
    }
    // The fixed 0 is the angle; a rotated part goes through GR_Surface_DrawGeneral, which takes
    // degrees and converts them to radians, 90 becoming about 1.571.
    return GR_Texture_DrawPart(entry->slot, left, top, width, height, x, y, xScale, yScale, 0, colour, alpha);
}

void GR_Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                            float xScale, float yScale, float angle, uint32_t colour1, uint32_t colour2,
                            uint32_t colour3, uint32_t colour4, float alpha) {
    if (const SurfaceEntry* entry = Find(id))
        GR_Texture_DrawGeneral(entry->slot, left, top, width, height, x, y, xScale, yScale,
                               angle * GR_DEGREES_TO_RADIANS, colour1, colour2, colour3, colour4, alpha);
}

void GR_Surface_DrawTiled(int32_t id, float x, float y, float xScale, float yScale, bool tileX, bool tileY,
                          float left, float top, float width, float height, uint32_t colour, float alpha) {
    if (const SurfaceEntry* entry = Find(id))
        GR_Texture_DrawTiled(entry->slot, 0, 0, x, y, xScale, yScale, tileX, tileY, left, top, width, height, colour,
                             alpha);
}

std::unique_ptr<TBitmap> GR_Surface_ToBitmap(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
    const SurfaceEntry* entry = Find(id);
    DeviceTexture* texture = entry ? GR_Texture_GetDevice(entry->slot) : nullptr;
    if (!GR_Device() || !texture || width < 1 || height < 1) return nullptr;
    // Drawing still waiting in the batch may be aimed at this surface, so it is sent before the
    // pixels are read.
    GR_Batch_Flush();
    const std::vector<uint32_t> pixels = GR_ReadSurface(texture, x, y, width, height);
    if (pixels.empty()) return nullptr;
    // 32-bit rows carry no padding: the read rows are the bitmap's rows.
    const uint32_t bytes = uint32_t(pixels.size() * 4);
    // The block is the header followed by the pixels, hence the offset in the copy. A 10 by 5 read
    // gives 50 words, so 200 bytes are copied behind the header.
    std::vector<uint8_t> block = Bitmap_MakeBlock(width, height, 32, bytes);
    std::memcpy(block.data() + BITMAP_HEADER_SIZE, pixels.data(), bytes);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Adopt(std::move(block));
    return bitmap;
}

void GR_Surface_ResetState() { g_surfaces = SurfaceState{}; }
