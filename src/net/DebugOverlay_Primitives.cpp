#include "net/DebugOverlay_Primitives.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <vector>

#include "assets/Font_Table.h"
#include "core/UTF8_Text.h"
#include "render/GR_Batch.h"
#include "render/GR_Matrix.h"
#include "render/GR_State.h"
#include "render/GR_View.h"

namespace {

constexpr size_t kTextBytes = 1024;

// The states a game may leave on that would hide, cut or tint the overlay, and blending, which
// its translucent banner needs; each is drawn with its value here.
struct OverlayState {
    int32_t id;
    int32_t value;
};
constexpr OverlayState kOverlayStates[] = {{GPU_RS_ZENABLE, 0},   {GPU_RS_CULLMODE, 0},
                                           {GPU_RS_LIGHTING, 0},  {GPU_RS_FOGENABLE, 0},
                                           {GPU_RS_ALPHABLENDENABLE, 1}};
constexpr size_t kOverlayStateCount = std::size(kOverlayStates);

// What DebugOverlay_BeginDraw replaced.
struct SavedView {
    GR_Matrix matrices[3];
    int32_t viewport[4] = {0, 0, 0, 0};
    int32_t states[kOverlayStateCount] = {};
};
SavedView g_saved;

// The text as the font takes it: 16-bit characters, 0-terminated.
std::vector<uint16_t> Wide(const char* text, int32_t maxCharacters) {
    std::vector<uint16_t> wide;
    for (const char* p = text ? text : ""; *p && int32_t(wide.size()) < maxCharacters;) wide.push_back(UTF8_NextChar(p));
    wide.push_back(0);
    return wide;
}

constexpr int32_t kTabStop = 64;

// A stretch of text between tabs and where it starts.
struct TextRun {
    float x = 0;
    std::vector<uint16_t> text;  // 0-terminated
};

// The runs of a text drawn from x: a tab moves on to the next multiple of 64 pixels, measured from
// the text's own position so that the outline's offset copies keep the same stops.
std::vector<TextRun> LayOut(float x, const std::vector<uint16_t>& wide) {
    CFontVn* font = Font_CreateDefault();
    std::vector<TextRun> runs(1, TextRun{std::trunc(x), {}});
    for (const uint16_t c : wide) {
        if (c != '\t' && c != 0) {
            runs.back().text.push_back(c);
            continue;
        }
        TextRun& run = runs.back();
        run.text.push_back(0);
        if (c == 0) break;
        const int32_t end = int32_t(run.x) + font->TextWidth(run.text.data());
        runs.push_back({float((end + kTabStop - 1) / kTabStop * kTabStop), {}});
    }
    return runs;
}

// The font's colour is 0xBBGGRR with its alpha apart.
void DrawRuns(const std::vector<TextRun>& runs, float dx, float y, uint32_t argb) {
    const int32_t bgr = int32_t((argb & 0xFF) << 16 | (argb & 0xFF00) | (argb >> 16 & 0xFF));
    for (const TextRun& run : runs)
        Font_CreateDefault()->DrawText(run.x + dx, std::trunc(y), run.text.data(), bgr, float(argb >> 24) / 255.0f);
}

}  // namespace

void DebugOverlay_BeginDraw() {
    for (int32_t i = 0; i < 3; ++i) GR_D3D_GetMatrix(i, g_saved.matrices[i]);
    const GR_ViewState& v = g_GRView;
    g_saved.viewport[0] = v.viewportX;
    g_saved.viewport[1] = v.viewportY;
    g_saved.viewport[2] = v.viewportWidth;
    g_saved.viewport[3] = v.viewportHeight;
    int32_t width = 0, height = 0;
    GR_GetBackbufferSize(width, height);
    GR_SetViewport(0, 0, width, height);
    const float w = float(width), h = float(height);
    GR_Matrix view, projection, world;
    GR_Matrix_BuildLookAt(view, {w / 2, h / 2, -16000.0f}, {w / 2, h / 2, 0.0f}, {0.0f, 1.0f, 0.0f});
    GR_Matrix_BuildOrtho(projection, w, -h, 1.0f, 32000.0f);
    GR_D3D_SetMatrix(GR_MATRIX_VIEW, view);
    GR_D3D_SetMatrix(GR_MATRIX_PROJECTION, projection);
    GR_D3D_SetMatrix(GR_MATRIX_WORLD, GR_Matrix_BuildIdentity(world));
    // The batch draws what the game left pending with its own states before these reach the device.
    for (size_t i = 0; i < kOverlayStateCount; ++i) {
        g_saved.states[i] = g_GPUState.GetRenderState(kOverlayStates[i].id);
        g_GPUState.SetRenderState(kOverlayStates[i].id, kOverlayStates[i].value);
    }
}

void DebugOverlay_EndDraw() {
    for (size_t i = 0; i < kOverlayStateCount; ++i) g_GPUState.SetRenderState(kOverlayStates[i].id, g_saved.states[i]);
    GR_SetViewport(g_saved.viewport[0], g_saved.viewport[1], g_saved.viewport[2], g_saved.viewport[3]);
    for (int32_t i = 0; i < 3; ++i) GR_D3D_SetMatrix(i, g_saved.matrices[i]);
}

void DebugOverlay_DrawRect(float x, float y, float width, float height, uint32_t colour) {
    auto* v = static_cast<GR_PrimVertex*>(GR_Batch_AllocVerts(GFX_PT_TRIANGLELIST, nullptr, GR_VERTEX_PRIM, 6));
    const float x2 = x + width, y2 = y + height;
    const float corners[6][2] = {{x, y}, {x2, y}, {x2, y2}, {x2, y2}, {x, y2}, {x, y}};
    for (int32_t i = 0; i < 6; ++i) v[i] = {corners[i][0], corners[i][1], 0.0f, colour, 0.0f, 0.0f};
}

void DebugOverlay_PrintfOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...) {
    char text[kTextBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const std::vector<TextRun> runs = LayOut(x, Wide(text, DEBUG_OVERLAY_NO_LIMIT));
    for (const float dy : {-1.0f, 1.0f})
        for (const float dx : {-1.0f, 1.0f}) DrawRuns(runs, dx, y + dy, outline);
    DrawRuns(runs, 0, y, colour);
}

int32_t DebugOverlay_TextWidth(const char* text, int32_t maxCharacters) {
    return Font_CreateDefault()->TextWidth(Wide(text, maxCharacters).data());
}
