// The graphics recorder: turns the primitives that end on the 3D vertex list into three plain
// lists (triangles, line segments, points), expanding strips and fans as they come, so that a 3D
// model can be drawn again and again from static device vertex buffers. The buffers are made at
// the first draw after recording or recolouring.
//
// While a recorder is current, every 3D primitive that ends is recorded by it instead of drawn.
// Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "render/GR_Prim3D.h"

class DeviceVertexBuffer;

class GraphicsRecorder {
public:
    struct List {
        std::vector<GR_Vertex3D> vertices;
        std::vector<uint8_t> drawColour;  // per vertex: it took the draw colour
        DeviceVertexBuffer* buffer = nullptr;
    };

    GraphicsRecorder() = default;
    GraphicsRecorder(const GraphicsRecorder&) = delete;
    GraphicsRecorder& operator=(const GraphicsRecorder&) = delete;
    ~GraphicsRecorder() { Free(); }

    // The draw colour the draw-colour vertices hold (0xAARRGGBB, bit 0 clear).
    uint32_t recordedColour = 0xFFFFFFFEu;
    // The texture argument it was compiled for; resolved again at each draw, so a texture freed
    // meanwhile draws untextured rather than from freed memory.
    int64_t textureKey = -1;
    List triangles, lines, points;

    // Kinds as the batch's: 2 line list, 3 line strip, 4 triangle list, 5 strip, 6 fan; any other
    // kind is taken as points. A line strip of fewer than 2 vertices and a strip or fan of fewer
    // than 3 add nothing. `drawColour` marks the vertices that took the draw colour.
    void Record(int32_t kind, int32_t count, const GR_Vertex3D* vertices, const bool* drawColour);
    // The draw-colour vertices take `colour` (bit 0 cleared), which becomes the recorded colour;
    // the device buffers are made again at the next draw.
    void Recolour(uint32_t colour);
    void ReleaseBuffers();
    // The buffers released and the lists emptied.
    void Free();
    // Moved by (x, y, z) before the world transform, with texture repeat on; the world matrix,
    // the repeat flag and the batch's bindings are left as they were found.
    void Draw(float x, float y, float z);
};

// The recorder that ending primitives go to; null but while a model compiles.
GraphicsRecorder* GR_Recorder_Current();
void GR_Recorder_SetCurrent(GraphicsRecorder* recorder);
