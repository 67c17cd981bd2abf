// Drawing the current room each frame: into the application surface (or the back buffer) through
// each visible view, with the whole-window pre-draw and post-draw passes around the views; then
// the application surface onto the window at its own aspect ratio, the GUI pass with its own
// projection, and the cursor sprite. A view of a room with layers draws its layers (Layer_Draw.h);
// of any other, its backgrounds, then its instances and tiles merged by depth (deepest first),
// then its foregrounds. Main thread only.
#pragma once
#include <cstdint>

#include "render/GR_Matrix.h"
#include "render/GR_View.h"

class CInstance;
class CRoom;
struct CLayer;
struct CLayerTilemapElement;
struct RoomView;

// Draw event subtypes besides the plain draw (0).
enum : int32_t {
    ev_gui = 64,
    DRAW_EVENT_BEGIN = 72,
    DRAW_EVENT_END = 73,
    DRAW_EVENT_GUI_BEGIN = 74,
    DRAW_EVENT_GUI_END = 75,
    DRAW_EVENT_PRE = 76,
    DRAW_EVENT_POST = 77,
};

// The GUI pass's logical size and maximise mode; offsets of 2147483648 are unset.
inline constexpr float GUI_OFFSET_UNSET = 2147483648.0f;
struct GUIState {
    int32_t width = -1, height = -1;  // -1: the back buffer's
    bool maximise = false;
    float xOffset = GUI_OFFSET_UNSET, yOffset = GUI_OFFSET_UNSET;
    float xScale = 1, yScale = 1;
    bool inGUIPass = false;
    GR_Matrix inverse{};  // window points into GUI coordinates
};
const GUIState& GUI_State();

struct ViewDrawState {
    float portScaleX = 1, portScaleY = 1;  // application-surface pixels per port pixel
    int32_t currentView = 0;               // view_current
    int32_t viewSurfaceTexture = -1;       // while a view draws into its own surface
};
const ViewDrawState& RoomDraw_ViewState();

// What room drawing needs of the runner: the frame counter, which picks the cursor sprite's frame.
struct RoomDrawServices {
    int32_t (*frameCounter)() = nullptr;
};
// Installs the services and the hooks the rendering core and the drawing builtins call back
// through (start-up).
void RoomDraw_Install(const RoomDrawServices& services);

void DrawRoom();
void DrawTheRoom(const GR_IntRect& rect);
// Performs a draw event on every drawable instance, deepest first, with `rect` as the visible
// area.
void Draw_PerformDrawEvent(const GR_IntRect& rect, int32_t type, int32_t subtype);
// The same, clearing the target with the window colour just before the first instance that has
// the event when `clearFirst`; whether it cleared.
bool Draw_PerformPreDraw(const GR_IntRect& rect, int32_t type, int32_t subtype, bool clearFirst);
// Moves the views that follow an instance, records where each view lies in the window and the
// scale from ports to the application surface.
void Room_FollowViews();
// The instance a view or camera follows: for an id above 99999 that instance, else the first of
// the object's instances; null when it is destroyed, deactivated or missing.
CInstance* Room_FindFollowed(int32_t object);
// Moves a visible view after the instance it follows, when that instance lives.
void Room_FollowInstance(const CRoom& room, RoomView& view);
// One axis of that: the view's next position for a followed point, keeping the point inside the
// border, the view inside the room (a view larger than the room ends at a negative position) and
// the move within the speed (negative: unlimited).
float RoomView_FollowAxis(float position, float size, float target, float border, float speed, float roomSize);
// Not destroyed, not deactivated, visible and of an object.
bool Draw_IsDrawable(const CInstance* instance);
// Draws one instance: its draw event, or its sprite when it has none.
void Draw_Instance(CInstance* instance);

// The GUI projection over the whole back buffer.
void GUI_Begin();
void GUI_SetProjection();
// The GUI's view matrix and its inverse.
void GUI_BuildMatrices(GR_Matrix& view, GR_Matrix& inverse, float& tx, float& ty, float& sx, float& sy);
// display_set_gui_size and display_set_gui_maximise; applied at once during the GUI pass.
void GUI_SetSize(int32_t width, int32_t height);
void GUI_SetMaximise(float xScale, float yScale, float xOffset, float yOffset);

// Port scales 1, the GUI state and the current view back to their start.
void RoomDraw_ResetState();

// A tilemap straight into the vertex batch: with a layer, at the layer's offset plus the element's
// position and the current drawing depth; without one (`tilemap_draw`), at (x, y) and `depth`.
// Tilemap_Draw.cpp.
void Draw_TilemapElement(const GR_IntRect& rect, CLayer* layer, CLayerTilemapElement* element, float x, float y,
                         float depth);
// One tile word of a tileset (a background index) at a frame (`draw_tile`), at the drawing depth.
void Draw_TileData(int32_t tileset, uint32_t tileWord, int32_t frame, float x, float y);
