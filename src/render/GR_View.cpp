// Device matrices, viewport, the 2D view and the visible area.
#include "render/GR_View.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "os/OS_Gfx.h"
#include "render/GR_Batch.h"
#include "render/GR_Device.h"
#include "render/GR_Display.h"
#include "render/GR_Shader.h"
#include "render/GR_State.h"

namespace {

// Keeps the view, projection and world matrices, the viewport and the 2D view rectangle in one
// global record and passes changes on to the device. A view comes in as a rectangle and an angle,
// becomes a look-at matrix and a projection, and both go through GR_D3D_SetMatrix. Matrix and
// viewport changes flush the batch before they touch the record, so that what is queued is drawn
// with the old values. The visible area is worked out late: a new rectangle only marks it stale,
// and GR_View_UpdateVisibleArea computes it when asked.
GR_ViewState StartState() {
    GR_ViewState state;
    for (GR_Matrix& matrix : state.matrices) GR_Matrix_BuildIdentity(matrix);
    GR_Matrix_BuildIdentity(state.deviceProjection);
    GR_Matrix_BuildIdentity(state.worldView);
    GR_Matrix_BuildIdentity(state.worldViewProjection);
    return state;
}

// Indexed by GR_MATRIX_VIEW, GR_MATRIX_PROJECTION and GR_MATRIX_WORLD, so the order must follow
// their values 0, 1 and 2.
constexpr int32_t kDeviceTransform[3] = {GFX_TS_VIEW, GFX_TS_PROJECTION, GFX_TS_WORLD};

bool ValidIndex(int32_t index) { return index >= GR_MATRIX_VIEW && index <= GR_MATRIX_WORLD; }

// The projection moved by half a pixel, so that pixel centres fall where the picture expects them.
void CorrectProjection() {
    GR_ViewState& v = g_GRView;
    v.deviceProjection = v.matrices[GR_MATRIX_PROJECTION];
    if (!v.halfPixel) return;
    v.primitiveOffsetX = v.primitiveOffsetY = 1.0f;
    if (v.viewportWidth <= 0 || v.viewportHeight <= 0) return;
    // Clip space is 2 units across the viewport, so 1 / width is half a pixel: at 640 wide a pixel
    // is 2/640 and the shift 1/640. Row 3 is the translation for row vectors.
    v.deviceProjection.at(3, 0) -= 1.0f / float(v.viewportWidth);
    v.deviceProjection.at(3, 1) += 1.0f / float(v.viewportHeight);
}

// Uses the corrected projection, so CorrectProjection has to run before it when the projection has
// changed.
void Combine() {
    GR_ViewState& v = g_GRView;
    GR_Matrix_Multiply(v.worldView, v.matrices[GR_MATRIX_WORLD], v.matrices[GR_MATRIX_VIEW]);
    GR_Matrix_Multiply(v.worldViewProjection, v.worldView, v.deviceProjection);
}

// Desktop sizes that cannot be read limit nothing.
int32_t ClampToDesktop(int32_t size, int32_t desktop) { return desktop > 0 ? std::min(size, desktop) : size; }

}  // namespace

GR_ViewState g_GRView = StartState();

void GR_D3D_GetMatrix(int32_t index, GR_Matrix& out) {
    if (ValidIndex(index)) out = g_GRView.matrices[index];
}

void GR_D3D_SetMatrix(int32_t index, const GR_Matrix& matrix) {
    IGfxDevice* device = GR_Device();
    if (!device || !ValidIndex(index)) return;
    GR_Batch_Flush();
    g_GRView.matrices[index] = matrix;
    const bool projection = index == GR_MATRIX_PROJECTION;
    if (projection) CorrectProjection();
    Combine();
    device->SetTransform(kDeviceTransform[index], projection ? g_GRView.deviceProjection.m : matrix.m);
    if (projection) GR_State_UpdateFogRange();
    GR_Shader_MatricesChanged();
}

void GR_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    IGfxDevice* device = GR_Device();
    if (!device) return;
    GR_Batch_Flush();
    GR_ViewState& v = g_GRView;
    v.viewportX = x;
    v.viewportY = y;
    v.viewportWidth = width;
    v.viewportHeight = height;
    device->SetViewport(GfxViewport{x, y, width, height, 0.0f, 1.0f});
}

void GR_GetBackbufferSize(int32_t& width, int32_t& height) {
    width = g_GRDevice.width;
    height = g_GRDevice.height;
}

void GR_View_SetFullWindow(int32_t width, int32_t height) {
    width = ClampToDesktop(width, GR_Display_GetWidth());
    height = ClampToDesktop(height, GR_Display_GetHeight());
    if (width == g_GRDevice.width && height == g_GRDevice.height) return;
    g_GRDevice.width = width;
    g_GRDevice.height = height;
    if (!GR_Device()) return;
    GR_Batch_Flush();
    // The viewport goes first: the projection set by GR_View_Set takes its half-pixel shift from
    // the viewport's size.
    GR_SetViewport(0, 0, width, height);
    GR_View_Set(0, 0, float(width), float(height), 0);
}

void GR_View_SetRectangle(float x, float y, float width, float height, float angle) {
    GR_ViewState& v = g_GRView;
    v.viewX = x;
    v.viewY = y;
    v.viewWidth = width;
    v.viewHeight = height;
    v.viewAngle = angle;
    GR_View_ComputeVisibleArea(x, y, width, height, angle);
    GR_View_MarkDirty();
}

void GR_View_Set(float x, float y, float width, float height, float angle) {
    GR_View_SetRectangle(x, y, width, height, angle);
    const float cx = x + width / 2, cy = y + height / 2;
    const float radians = angle * GR_DEGREES_TO_RADIANS;
    // The up vector turns against the angle: (0, 1, 0) at 0 degrees, (-1, 0, 0) at 90.
    const GR_Vec3 up{std::sin(-radians), std::cos(-radians), 0.0f};
    const bool perspective = g_GRProjection.mode3D && g_GRState.perspective;
    GR_Matrix view, projection;
    // In perspective the eye stands one view width away from z = 0, where a frustum 1 wide at
    // distance 1 has grown to exactly that width. Otherwise the eye is at -16000, so the planes 1
    // and 32000 take in depths from -15999 to 16000.
    GR_Matrix_BuildLookAt(view, {cx, cy, perspective ? -width : -16000.0f}, {cx, cy, 0.0f}, up);
    g_GRProjection.nearPlane = 1.0f;
    g_GRProjection.farPlane = 32000.0f;
    g_GRProjection.orthographic = !perspective;
    if (perspective)
        GR_Matrix_BuildPerspective(projection, 1.0f, height / width, 1.0f, 32000.0f);
    else
        GR_Matrix_BuildOrtho(projection, width, g_GRProjection.mode3D ? height : -height, 1.0f, 32000.0f);
    GR_D3D_SetMatrix(GR_MATRIX_VIEW, view);
    GR_D3D_SetMatrix(GR_MATRIX_PROJECTION, projection);
}

void GR_View_ComputeVisibleArea(float x, float y, float width, float height, float angle) {
    GR_IntRect& r = g_GRView.viewRect;
    if (std::fabs(angle) < 0.001f) {
        // Grows the rectangle outwards before truncating, so partly covered units count: x = 10.5
        // with width 100 gives 9 to 111.
        r = {int32_t(x - 0.999f), int32_t(y - 0.999f), int32_t(x + width + 0.999f), int32_t(y + height + 0.999f)};
        return;
    }
    const float radians = angle * GR_DEGREES_TO_RADIANS;
    const float s = std::fabs(std::sin(radians)), c = std::fabs(std::cos(radians));
    // Size of the upright box around the turned rectangle, kept on the same centre. A 640x480 view
    // at (0, 0) turned by 90 degrees gives about (80, -80) to (560, 560).
    const float rotatedWidth = width * c + height * s, rotatedHeight = width * s + height * c;
    r = {int32_t(x + (width - rotatedWidth) / 2), int32_t(y + (height - rotatedHeight) / 2),
         int32_t(x + (width + rotatedWidth) / 2), int32_t(y + (height + rotatedHeight) / 2)};
}

void GR_View_MarkDirty() { g_GRView.visibleStale = true; }

void GR_View_UpdateVisibleArea() {
    GR_ViewState& v = g_GRView;
    if (!v.visibleStale) return;
    GR_Matrix inverse;
    GR_Matrix_BuildIdentity(inverse);
    GR_Matrix_Inverse(inverse, v.matrices[GR_MATRIX_WORLD]);
    const GR_IntRect& r = v.viewRect;
    const int32_t corners[4][2] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    // Starts inside out, so the first corner replaces all four edges.
    GR_IntRect area{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const auto& corner : corners) {
        const float x = float(corner[0]), y = float(corner[1]);
        // A world matrix that moves drawing 100 to the right takes view x = 0 to -100 here.
        const int32_t mx = int32_t(x * inverse.at(0, 0) + y * inverse.at(1, 0) + inverse.at(3, 0));
        const int32_t my = int32_t(x * inverse.at(0, 1) + y * inverse.at(1, 1) + inverse.at(3, 1));
        area = {std::min(area.left, mx), std::min(area.top, my), std::max(area.right, mx), std::max(area.bottom, my)};
    }
    v.visibleArea = area;
    v.visibleStale = false;
}

void GR_View_ResetState() { g_GRView = StartState(); }
