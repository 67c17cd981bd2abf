// Runs of filled circles: circles of one opaque colour drawn one after another at one depth,
// nothing else drawn between them, under a blending where drawing a colour over itself changes
// nothing. In such a run a circle adds no pixel where earlier ones already lie, so a circle the
// run covers is not drawn, and one that covers circles still waiting in the batch takes their
// place (their triangles shrink to a point). The pixels are those of drawing every circle; a
// spray of hundreds of large circles costs a renderer without a graphics card only those that
// show, instead of lighting each pixel a hundred times. Main thread only.
#pragma once
#include <cstdint>

// A filled circle as the shapes draw it: a regular polygon of `sides` corners at `radius` around
// the centre, its first corner straight right.
struct GR_RunCircle {
    float x, y;
    float radius;
    int32_t sides;
};

// Whether the circle, about to be drawn in the vertex colour 0xAARRGGBB, adds no pixel to its run;
// it then need not be drawn. A circle that does not continue the current run starts a new one.
bool GR_PrimitiveRun_Hides(uint32_t colour, const GR_RunCircle& circle);
// The circle that was not hidden has been drawn: `count` vertices of `stride` bytes from
// `vertices`, asked for when the batch's generation was `before` (null vertices end the run).
void GR_PrimitiveRun_Drawn(const GR_RunCircle& circle, uint8_t* vertices, uint32_t count, uint32_t stride,
                           uint64_t before);
void GR_PrimitiveRun_ResetState();
