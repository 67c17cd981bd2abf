// The graphics recorder.
#include "render/GR_Recorder.h"

#include "os/OS_Gfx.h"
#include "render/GR_Batch.h"
#include "render/GR_State.h"
#include "render/GR_Texture.h"
#include "render/GR_View.h"

namespace {

GraphicsRecorder* g_current = nullptr;

// The 36-byte vertex as a fixed format: position, normal, colour, texture coordinates.
constexpr uint32_t kFormat3D = GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_TEX1;

// The vertex order a primitive is recorded in: strips and fans as separate triangles (a strip's
// odd triangles turned round, so all keep one winding), a line strip as separate segments.
std::vector<int32_t> RecordedOrder(int32_t kind, int32_t n) {
    // The loop bounds are written as additions on the left (k + 2 < n), so counts too small for
    // one primitive, including 0, yield an empty order instead of a bad index.
    std::vector<int32_t> order;
    if (kind == GFX_PT_LINESTRIP) {
        // Inner vertices are repeated: four vertices become 0 1, 1 2, 2 3.
        for (int32_t k = 0; k + 1 < n; ++k) order.insert(order.end(), {k, k + 1});
    } else if (kind == GFX_PT_TRIANGLESTRIP) {
        for (int32_t k = 0; k + 2 < n; ++k) {
            // Four strip vertices give 0 1 2 and then 3 2 1; taken as 1 2 3, the second triangle
            // would face the other way and be treated differently by culling.
            if (k % 2 == 0)
                order.insert(order.end(), {k, k + 1, k + 2});
            else
                order.insert(order.end(), {k + 2, k + 1, k});
        }
    } else if (kind == GFX_PT_TRIANGLEFAN) {
        for (int32_t k = 1; k + 1 < n; ++k) order.insert(order.end(), {0, k, k + 1});
    } else {
        for (int32_t k = 0; k < n; ++k) order.push_back(k);
    }
    return order;
}

GraphicsRecorder::List& ListFor(GraphicsRecorder& r, int32_t kind) {
    if (kind == GFX_PT_LINELIST || kind == GFX_PT_LINESTRIP) return r.lines;
    // A range test, which relies on triangle list, strip and fan having consecutive values.
    if (kind >= GFX_PT_TRIANGLELIST && kind <= GFX_PT_TRIANGLEFAN) return r.triangles;
    return r.points;
}

void Release(GraphicsRecorder::List& list) {
    if (!list.buffer) return;
    list.buffer->Release();
    delete list.buffer;
    list.buffer = nullptr;
}

// A static, write-only device buffer holding the list; null when the device gives none.
DeviceVertexBuffer* MakeBuffer(GraphicsRecorder::List& list) {
    const uint32_t count = uint32_t(list.vertices.size());
    list.vertices.shrink_to_fit();
    list.drawColour.shrink_to_fit();
    auto* buffer = new DeviceVertexBuffer;
    if (!buffer->Create(kFormat3D, count, GR_VB_SILENT)) {
        delete buffer;
        return nullptr;
    }
    buffer->Update(list.vertices.data(), count * uint32_t(sizeof(GR_Vertex3D)));
    return buffer;
}

void DrawList(GraphicsRecorder::List& list, int32_t kind, DeviceTexture* texture) {
    if (list.vertices.empty()) return;
    // Made lazily, since recording and recolouring touch only the vectors. A failed creation
    // leaves the pointer null, so the next draw tries again.
    if (!list.buffer) list.buffer = MakeBuffer(list);
    GR_VertexBuffer_DrawFrozen(kind, uint32_t(list.vertices.size()), texture, list.buffer);
}

}  // namespace

GraphicsRecorder* GR_Recorder_Current() { return g_current; }

void GR_Recorder_SetCurrent(GraphicsRecorder* recorder) { g_current = recorder; }

void GraphicsRecorder::Record(int32_t kind, int32_t count, const GR_Vertex3D* vertices, const bool* drawColour) {
    List& list = ListFor(*this, kind);
    for (int32_t k : RecordedOrder(kind, count)) {
        list.vertices.push_back(vertices[k]);
        list.drawColour.push_back(drawColour[k]);
    }
}

void GraphicsRecorder::Recolour(uint32_t colour) {
    const uint32_t c = colour & ~1u;
    for (List* list : {&triangles, &lines, &points}) {
        for (size_t i = 0; i < list->vertices.size(); ++i)
            if (list->drawColour[i]) list->vertices[i].colour = c;
    }
    // The buffers hold copies of the old colours; dropping them makes DrawList upload the changed
    // vertices.
    ReleaseBuffers();
    recordedColour = c;
}

void GraphicsRecorder::ReleaseBuffers() {
    for (List* list : {&triangles, &lines, &points}) Release(*list);
}

void GraphicsRecorder::Free() {
    // This has to come first: assigning an empty List overwrites the buffer pointer without
    // releasing what it points to.
    ReleaseBuffers();
    for (List* list : {&triangles, &lines, &points}) *list = List{};
}

void GraphicsRecorder::Draw(float x, float y, float z) {
    // Vertices already batched belong to the old world matrix and states, so they go out before
    // either changes.
    GR_Batch_Flush();
    GR_Matrix world, moved, translation;
    GR_D3D_GetMatrix(GR_MATRIX_WORLD, world);
    // The translation is the left factor, so it acts before the world matrix: under a world that
    // scales by 2, an x of 5 moves the model by 10.
    GR_D3D_SetMatrix(GR_MATRIX_WORLD, GR_Matrix_Multiply(moved, GR_Matrix_BuildTranslation(translation, x, y, z), world));
    GR_View_MarkDirty();
    const bool repeat = GR_State_GetRepeat();
    GR_State_SetRepeat(true);
    // Pushes the cached states, repeat among them, to the device before the lists are drawn from
    // their own buffers.
    g_GPUState.Flush();
    DeviceTexture* texture = GR_Texture_GetDevice(GR_3D_ResolveTexture(textureKey).slot);
    DrawList(triangles, GFX_PT_TRIANGLELIST, texture);
    DrawList(lines, GFX_PT_LINELIST, texture);
    DrawList(points, GFX_PT_POINTLIST, texture);
    // The lists were drawn with bindings the batch did not set, so its record of them no longer
    // holds.
    GR_Batch_ForgetBindings();
    GR_State_SetRepeat(repeat);
    GR_D3D_SetMatrix(GR_MATRIX_WORLD, world);
    GR_View_MarkDirty();
}
