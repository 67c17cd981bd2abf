// Surfaces: off-screen pictures held by id, drawn onto by making them the render target and drawn
// like textures. Setting a surface as target 0 saves the viewport, view, projection flag and
// target ids on a stack, with the device's own targets beside them; the matching reset puts them
// back, and the end of the frame lets go of any level left saved. A surface freed while it is a
// target, or while a saved level would bring it back, leaves drawing on the back buffer. Surfaces
// do not survive a display reset. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class TBitmap;

struct SurfaceEntry {
    int32_t id = 0;
    int32_t slot = -1;  // texture slot; -1 while the surface has none
    int32_t width = 0, height = 0;
};

// How many levels the saved-state stack holds; index-0 sets are further held to the device's
// eight levels of saved targets.
inline constexpr int32_t GR_SURFACE_STACK_ENTRIES = 36;

// id < 0: a new surface with a fresh id; id >= 0: the existing surface gets a new texture (-1 when
// there is none). A surface whose texture the device refused exists but cannot be a target.
int32_t GR_Surface_Create(int32_t width, int32_t height, int32_t id);
// format 1 and 2 ask for the device texture kinds 12 and 13, any other the 32-bit one.
int32_t GR_Surface_CreateSpecial(int32_t width, int32_t height, int32_t id, int32_t format);
// A new texture of the new size under the same id; false for an absent surface or a refused size.
bool GR_Surface_Resize(int32_t id, int32_t width, int32_t height);
// The application surface only when forced.
void GR_Surface_Free(int32_t id, bool force);
// Frees the texture, resetting the target first when the surface is one; keeps the entry.
SurfaceEntry* GR_Surface_ReleaseTexture(int32_t id);
// Display reset and shut-down; the application surface's id becomes the "none" marker.
void GR_Surface_FreeAll();
bool GR_Surface_Exists(int32_t id);
// The ids of the surfaces in the table, in table order.
std::vector<int32_t> GR_Surface_Ids();
const SurfaceEntry* GR_Surface_Get(int32_t id);
// The application surface's recorded size for its id; -1 when absent.
int32_t GR_Surface_GetWidth(int32_t id);
int32_t GR_Surface_GetHeight(int32_t id);
int32_t GR_Surface_GetTexture(int32_t id);
// Target index 0..3. Index 0 saves the settings and draws into the whole surface; 1..3 bind an
// extra target until the reset that matches the enclosing index-0 set. A ninth nested index-0 set
// reports "surface stack is full - ..." and answers false.
bool GR_Surface_SetTarget(int32_t index, int32_t id);
// False with nothing saved; current target 0 is then the back buffer.
bool GR_Surface_ResetTarget();
// Frame end: a single level left saved is reset as surface_reset_target would; a deeper stack is
// emptied without restoring anything, and every target id goes back to -1.
void GR_Surface_SettleStack();
// The id bound as target index, -1 for the back buffer or none.
int32_t GR_Surface_CurrentTarget(int32_t index);
// Saved levels (room drawing reports a frame that leaves any).
int32_t GR_Surface_StackDepth();

// Angles in degrees; colours 0xBBGGRR with an alpha real. Absent surfaces draw nothing.
void GR_Surface_Draw(int32_t id, float x, float y);
void GR_Surface_DrawExt(int32_t id, float x, float y, float xScale, float yScale, float angle, uint32_t colour,
                        float alpha);
void GR_Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha);
// Reports "Trying to use non-existing surface." and answers false for an absent surface.
bool GR_Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xScale, float yScale, uint32_t colour, float alpha);
void GR_Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                            float xScale, float yScale, float angle, uint32_t colour1, uint32_t colour2,
                            uint32_t colour3, uint32_t colour4, float alpha);
void GR_Surface_DrawTiled(int32_t id, float x, float y, float xScale, float yScale, bool tileX, bool tileY,
                          float left, float top, float width, float height, uint32_t colour, float alpha);
// A rectangle of the surface as a 32-bit bitmap; null without a device, surface or picture.
std::unique_ptr<TBitmap> GR_Surface_ToBitmap(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);

// The table and both stacks emptied without touching textures (the texture table's reset frees
// them), the id counter back to 0.
void GR_Surface_ResetState();
