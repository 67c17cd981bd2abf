// The view-to-window mapping table and the mappings through it.
#include "render/GR_ViewMapping.h"

#include <array>
#include <cmath>
#include <numbers>

#include "core/Value_Convert.h"
#include "image/Image_Data.h"
#include "render/GR_Device.h"
#include "render/GR_Window.h"

// Turns window pixels into room coordinates and back through a table of slots, each holding a
// view's room rectangle, port and angle. A window point first loses the letterbox offset, is then
// scaled to application-surface pixels, and last goes through the slot's rectangle or its camera,
// as the data format decides. Mouse lookups try the room views in turn and fall back on plain
// scaling of the room. The table, the surface layout and the installed room callbacks are shared
// state, and the callbacks must be installed before a lookup can find a room or a visible view.
GR_AppSurfaceLayout g_GRAppSurfaceLayout;

namespace {

// Only these first slots take part in the mouse search; the others are reached by naming the slot.
constexpr int32_t kRoomViews = 8;
constexpr int32_t kPointerDevices = 10;
// In degrees; a view turned by less than this is mapped as if it were upright.
constexpr float kStraightAngle = 0.01f;
// How far below a whole room unit a point mapped through a camera may fall and still be on it.
constexpr double kNearWhole = 1e-3;

struct RoomPoint {
    int32_t x = 0, y = 0;
};

struct MappingState {
    std::array<GR_ViewMappingSlot, GR_VIEW_MAPPING_SLOTS> slots;
    // Each device's last answer, kept while the window has no size.
    std::array<RoomPoint, kPointerDevices> lastAnswer;
};
MappingState g_mapping;
// Kept apart from MappingState, so that GR_Window_ResetViewMappings leaves the installed callbacks
// in place.
GR_MappingRoom g_room;

bool CameraMode() { return Runner_Image().version2; }

// Views, cameras and points come from scripts: any of them may be far outside the window or not
// a number at all.
int32_t Nearest(double value) { return Value_RealToInt32(std::nearbyint(value)); }

struct Size {
    int32_t width, height;
};

Size BackBuffer() {
    if (g_GRDevice.width > 0 && g_GRDevice.height > 0) return {g_GRDevice.width, g_GRDevice.height};
    return {g_GRWindow.clientWidth, g_GRWindow.clientHeight};
}

bool SurfaceShown() {
    const GR_AppSurfaceLayout& s = g_GRAppSurfaceLayout;
    return s.enabled && s.width > 0 && s.height > 0;
}

Size SurfaceSize() {
    if (SurfaceShown()) return {g_GRAppSurfaceLayout.width, g_GRAppSurfaceLayout.height};
    return BackBuffer();
}

// The window's width and height left for the picture once the letterbox is taken off; the
// divisor of every window-to-room scale.
struct Drawn {
    double width, height;
    bool Usable() const { return width > 0 && height > 0; }
};

// The bars on both sides are equal, so the offset comes off twice: a client width of 1000 with
// left = 100 leaves 800.
Drawn DrawnSize(const GR_DisplayRect& rect) {
    return {double(g_GRWindow.clientWidth) - 2.0 * rect.left, double(g_GRWindow.clientHeight) - 2.0 * rect.top};
}

const GR_ViewMappingSlot* ActiveSlot(int32_t slot) {
    if (slot < 0 || slot >= GR_VIEW_MAPPING_SLOTS || !g_mapping.slots[size_t(slot)].active) return nullptr;
    return &g_mapping.slots[size_t(slot)];
}

// A point relative to the display rectangle in application-surface pixels.
struct SurfacePoint {
    double x, y;
};

SurfacePoint ToSurface(int32_t x, int32_t y, const Drawn& drawn) {
    const Size surface = SurfaceSize();
    // Both sizes divide, so `drawn` must be usable. A 320 wide surface drawn 640 wide with port
    // scale 1 takes x = 101 to 50.5, cut to 50.
    return {std::trunc(double(surface.width) / drawn.width / g_GRAppSurfaceLayout.portScaleX * x),
            std::trunc(double(surface.height) / drawn.height / g_GRAppSurfaceLayout.portScaleY * y)};
}

// A camera's matrices are floats: a point that lies on a whole room unit comes out a hair below
// it as often as not, and truncation would take it a unit short of what a legacy view gives.
int32_t TruncatedNearWhole(double value) {
    // 4.9996 is within the tolerance and becomes 5, while 4.99 is truncated to 4.
    const double whole = std::nearbyint(value);
    return Value_RealToInt32(std::fabs(value - whole) < kNearWhole ? whole : value);
}

RoomPoint ThroughCamera(const GR_ViewMappingSlot& s, double px, double py) {
    float inverse[16];
    if (!g_room.inverseViewProjection || !g_room.inverseViewProjection(s.camera, inverse))
        return {Value_RealToInt32(px), Value_RealToInt32(py)};
    // Port pixels become clip coordinates from -1 at the near edge to 1 at the far one. The point
    // is taken at depth 0 and the result is not divided by w, so the inverse's third row plays no
    // part.
    const double nx = 2 * px / s.portWidth - 1, ny = 2 * py / s.portHeight - 1;
    return {TruncatedNearWhole(nx * inverse[0] + ny * inverse[4] + inverse[12]),
            TruncatedNearWhole(nx * inverse[1] + ny * inverse[5] + inverse[13])};
}

RoomPoint ThroughView(const GR_ViewMappingSlot& s, double px, double py) {
    // Port pixels to room units: a 320 wide view in a 640 wide port takes px = 100 to 50.
    const double ux = px * s.viewWidth / s.portWidth, uy = py * s.viewHeight / s.portHeight;
    if (std::fabs(s.angle) < kStraightAngle)
        return {Nearest(s.viewX + ux), Nearest(s.viewY + uy)};
    // Turns the offset about the view's centre. At 90 degrees a point 10 units right of the centre
    // lands 10 units below it. GR_Window_RoomToWindow turns with the opposite sign to undo this.
    const double a = -double(s.angle) * std::numbers::pi / 180;
    const double dx = ux - s.viewWidth / 2.0, dy = uy - s.viewHeight / 2.0;
    return {Nearest(s.viewX + s.viewWidth / 2.0 + std::cos(a) * dx + std::sin(a) * dy),
            Nearest(s.viewY + s.viewHeight / 2.0 - std::sin(a) * dx + std::cos(a) * dy)};
}

RoomPoint MapSurfacePoint(const GR_ViewMappingSlot& s, const SurfacePoint& p) {
    const double px = p.x - std::trunc(s.portX), py = p.y - std::trunc(s.portY);
    return CameraMode() ? ThroughCamera(s, px, py) : ThroughView(s, px, py);
}

// Port sizes are divisors in both mappings, so zero is refused here. Null is refused too, which
// lets callers pass ActiveSlot's result straight in.
bool Mappable(const GR_ViewMappingSlot* s) { return s && s->portWidth != 0 && s->portHeight != 0; }

// Cameras are tested by port in surface pixels, legacy views by the mapped room point against the
// unturned view rectangle. Right and bottom edges are exclusive, so neighbours that share an edge
// do not both claim it.
bool Accepts(const GR_ViewMappingSlot& s, const SurfacePoint& p, const RoomPoint& room) {
    if (CameraMode())
        return p.x >= s.portX && p.x < s.portX + s.portWidth && p.y >= s.portY && p.y < s.portY + s.portHeight;
    return room.x >= s.viewX && room.x < s.viewX + s.viewWidth && room.y >= s.viewY && room.y < s.viewY + s.viewHeight;
}

bool Candidate(int32_t view) {
    const GR_ViewMappingSlot* s = ActiveSlot(view);
    // A view that draws to a surface of its own is passed over. Without the visibility callback no
    // view qualifies.
    return Mappable(s) && s->surface == -1 && g_room.viewVisible && g_room.viewVisible(view);
}

// The room point under a display-relative point; `drawn` must be usable.
RoomPoint MapRelative(int32_t x, int32_t y, const Drawn& drawn) {
    int32_t roomWidth = 0, roomHeight = 0;
    if (!g_room.room || !g_room.room(roomWidth, roomHeight)) return {x, y};
    const SurfacePoint p = ToSurface(x, y, drawn);
    bool tried = false;
    RoomPoint last;
    // Runs from 7 down to 0, so the highest-numbered view wins where several accept the point.
    for (int32_t view = kRoomViews - 1; view >= 0; --view) {
        if (!Candidate(view)) continue;
        const GR_ViewMappingSlot& s = g_mapping.slots[size_t(view)];
        last = MapSurfacePoint(s, p);
        tried = true;
        if (Accepts(s, p, last)) return last;
    }
    // A point outside all candidates still goes through the last one tried, the lowest-numbered,
    // so coordinates run on past that view's edge.
    if (tried) return last;
    // With no candidate the whole room is stretched over the picture: x = 320 of 640 in a room
    // 1000 wide gives 500.
    return {Value_RealToInt32(double(x) * roomWidth / drawn.width),
            Value_RealToInt32(double(y) * roomHeight / drawn.height)};
}

}  // namespace

void GR_Window_InstallMappingRoom(const GR_MappingRoom& room) { g_room = room; }

void GR_Window_SetViewMapping(int32_t slot, float portX, float portY, float portWidth, float portHeight, float viewX,
                              float viewY, float viewWidth, float viewHeight, float angle, int32_t surface,
                              int32_t camera) {
    if (slot < 0 || slot >= GR_VIEW_MAPPING_SLOTS) return;
    // The values follow the slot's field order, view before port, although the parameters name the
    // port first.
    g_mapping.slots[size_t(slot)] = {true, viewX, viewY, viewWidth, viewHeight, portX, portY, portWidth, portHeight, angle, surface, camera};
}

void GR_Window_ClearViewMapping(int32_t slot) {
    if (slot < 0 || slot >= GR_VIEW_MAPPING_SLOTS) return;
    g_mapping.slots[size_t(slot)] = GR_ViewMappingSlot{};
}

void GR_Window_ResetViewMappings() {
    g_mapping = MappingState{};
    g_GRAppSurfaceLayout = GR_AppSurfaceLayout{};
}

const GR_ViewMappingSlot* GR_Window_ViewMapping(int32_t slot) { return ActiveSlot(slot); }

GR_DisplayRect GR_Window_GetDisplayRect() {
    const Size buffer = BackBuffer();
    if (!g_GRDevice.keepAspect || !SurfaceShown()) return {0, 0, buffer.width, buffer.height};
    const float surfaceWidth = float(g_GRAppSurfaceLayout.width), surfaceHeight = float(g_GRAppSurfaceLayout.height);
    const float aspect = surfaceWidth / surfaceHeight;
    const float w = float(buffer.width), h = float(buffer.height);
    // The buffer is taller than the surface's shape, so the bars go above and below: a 320x240
    // surface in 800x800 uses 600 rows, from 100 to 700. In 1000x600 the other branch uses 800
    // columns, from 100 to 900.
    if (h > w / aspect) {
        const float used = surfaceHeight / surfaceWidth * w;
        const int32_t top = int32_t((h - used) * 0.5f);
        return {0, top, buffer.width, top + int32_t(used)};
    }
    const float used = h * aspect;
    const int32_t left = int32_t((w - used) * 0.5f);
    return {left, 0, left + int32_t(used), buffer.height};
}

bool GR_Window_MapThroughView(int32_t slot, int32_t x, int32_t y, int32_t& roomX, int32_t& roomY) {
    const GR_ViewMappingSlot* s = ActiveSlot(slot);
    const Drawn drawn = DrawnSize(GR_Window_GetDisplayRect());
    if (!Mappable(s) || !drawn.Usable()) return false;
    const RoomPoint room = MapSurfacePoint(*s, ToSurface(x, y, drawn));
    roomX = room.x;
    roomY = room.y;
    return true;
}

void GR_Window_MapMouseToRoom(int32_t x, int32_t y, int32_t& roomX, int32_t& roomY) {
    const GR_DisplayRect rect = GR_Window_GetDisplayRect();
    const Drawn drawn = DrawnSize(rect);
    if (!drawn.Usable()) return;
    const RoomPoint room = MapRelative(x - rect.left, y - rect.top, drawn);
    roomX = room.x;
    roomY = room.y;
}

void GR_Window_GetMouseRoom(int32_t device, int32_t& roomX, int32_t& roomY) {
    if (device < 0 || device >= kPointerDevices) {
        roomX = roomY = 0;
        return;
    }
    // The stored answer is itself the output of the mapping, which writes nothing while the window
    // has no size; that is how the previous answer survives.
    RoomPoint& answer = g_mapping.lastAnswer[size_t(device)];
    int32_t x = 0, y = 0;
    GR_Window_PointerPosition(device, x, y);
    GR_Window_MapMouseToRoom(x, y, answer.x, answer.y);
    roomX = answer.x;
    roomY = answer.y;
}

float GR_Window_GetMouseRoomX(int32_t device) {
    int32_t x, y;
    GR_Window_GetMouseRoom(device, x, y);
    return float(x);
}

float GR_Window_GetMouseRoomY(int32_t device) {
    int32_t x, y;
    GR_Window_GetMouseRoom(device, x, y);
    return float(y);
}

namespace {
RoomPoint ViewMouse(int32_t view) {
    const GR_DisplayRect rect = GR_Window_GetDisplayRect();
    // Filled with the fallback first, because GR_Window_MapThroughView writes only when it
    // succeeds.
    RoomPoint answer{rect.left, rect.top};
    int32_t x = 0, y = 0;
    GR_Window_PointerPosition(0, x, y);
    GR_Window_MapThroughView(view, x - rect.left, y - rect.top, answer.x, answer.y);
    return answer;
}
}  // namespace

int32_t GR_Window_ViewMouseX(int32_t view) { return ViewMouse(view).x; }
int32_t GR_Window_ViewMouseY(int32_t view) { return ViewMouse(view).y; }

void GR_Window_RoomToWindow(int32_t slot, float x, float y, int32_t& windowX, int32_t& windowY) {
    // The rounded room point stands as the answer for an inactive slot, a view without size or a
    // missing camera.
    windowX = Nearest(x);
    windowY = Nearest(y);
    const GR_ViewMappingSlot* s = ActiveSlot(slot);
    if (!s || s->viewWidth == 0 || s->viewHeight == 0) return;
    // Works on from the rounded point, so fractions are lost before scaling: 10.4 at double size
    // gives 20, not 21.
    const double rx = windowX, ry = windowY;
    if (CameraMode()) {
        float v[16];
        if (!g_room.viewProjection || !g_room.viewProjection(s->camera, v)) return;
        // The w of the transformed point; dividing by it lets a perspective camera work as well.
        const double d = rx * v[3] + ry * v[7] + v[15];
        windowX = Value_RealToInt32(((rx * v[0] + ry * v[4] + v[12]) / d * 0.5 + 0.5) * s->portWidth + s->portX);
        windowY = Value_RealToInt32(((rx * v[1] + ry * v[5] + v[13]) / d * 0.5 + 0.5) * s->portHeight + s->portY);
        return;
    }
    const double ux = (rx - s->viewX) * s->portWidth / s->viewWidth, uy = (ry - s->viewY) * s->portHeight / s->viewHeight;
    if (std::fabs(s->angle) < kStraightAngle) {
        windowX = Nearest(s->portX + ux);
        windowY = Nearest(s->portY + uy);
        return;
    }
    const double a = double(s->angle) * std::numbers::pi / 180;
    const double dx = ux - s->portWidth / 2.0, dy = uy - s->portHeight / 2.0;
    windowX = Nearest(s->portX + s->portWidth / 2.0 + std::cos(a) * dx + std::sin(a) * dy);
    windowY = Nearest(s->portY + s->portHeight / 2.0 - std::sin(a) * dx + std::cos(a) * dy);
}
