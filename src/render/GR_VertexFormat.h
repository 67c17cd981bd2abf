// Vertex formats that scripts describe element by element: the format table, the builder between
// vertex_format_begin and vertex_format_end, and the device declaration each format carries.
//
// A format's id is its table slot with bit GR_USER_VERTEX_FORMAT set. Deleting a format frees its
// slot (and so its id) at once, but the format itself lives on while a vertex buffer or the batch
// still holds it: what they hold is the format, never the id. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "os/OS_Gfx.h"

// Element types: 1..4 floats, a colour, four bytes.
inline constexpr int32_t VERTEX_TYPE_FLOAT1 = 1, VERTEX_TYPE_FLOAT2 = 2, VERTEX_TYPE_FLOAT3 = 3,
                         VERTEX_TYPE_FLOAT4 = 4, VERTEX_TYPE_COLOUR = 5, VERTEX_TYPE_UBYTE4 = 6;
// Element usages, 1..14.
inline constexpr int32_t VERTEX_USAGE_POSITION = 1, VERTEX_USAGE_COLOUR = 2, VERTEX_USAGE_NORMAL = 3,
                         VERTEX_USAGE_TEXCOORD = 4, VERTEX_USAGE_LAST = 14;

struct VertexFormatElement {
    int32_t offset = 0;  // bytes from the vertex's start
    int32_t type = 0;
    int32_t usage = 0;
    int32_t bit = 0;  // the element's single bit in the format's mask
};

class VertexFormat {
public:
    VertexFormat() = default;
    VertexFormat(const VertexFormat&) = delete;
    VertexFormat& operator=(const VertexFormat&) = delete;
    ~VertexFormat();

    // Appends an element after the others; the new vertex size.
    int32_t AddElement(int32_t type, int32_t usage, int32_t bit);

    int32_t id = 0;
    std::vector<VertexFormatElement> elements;
    GfxVertexDeclaration* declaration = nullptr;  // null until made, or when the device refused it
    int32_t elementMask = 0;
    int32_t vertexSize = 0;
};
using VertexFormatRef = std::shared_ptr<VertexFormat>;

// Bytes of an element type; 0 for a type outside 1..6.
int32_t GR_VertexFormat_TypeSize(int32_t type);

// The live format of that id, or null (no bit, slot out of the table, deleted format).
VertexFormat* GR_VertexFormat_Get(int32_t id);
// The same, held.
VertexFormatRef GR_VertexFormat_Hold(int32_t id);

// Puts the format in the first free slot (else a new one at the end) and sets its id.
VertexFormat* GR_VertexFormat_Register(VertexFormatRef format);
// The declaration's elements, the end marker included.
std::vector<GfxVertexElement> GR_VertexFormat_Elements(const VertexFormat& format);
void GR_VertexFormat_CreateDeclaration(VertexFormat& format);
void GR_VertexFormat_ReleaseDeclaration(VertexFormat& format);
// The declaration to draw with; made now when the device exists and it was not made before.
GfxVertexDeclaration* GR_VertexFormat_Declaration(VertexFormat& format);
// Frees the slot of the format with that id (flushing the batch first); unknown ids do nothing.
void GR_VertexFormat_Delete(uint32_t id);

// ---- the builder ----
bool GR_VertexFormat_Building();
// True while the format being built has room for another element.
bool GR_VertexFormat_HasRoom();
// Starts a format without elements.
void GR_VertexFormat_BeginBuild();
// Adds an element to the format being built (which has room).
void GR_VertexFormat_AddToBuild(int32_t type, int32_t usage);
// Registers the format being built and makes its declaration; its id.
int32_t GR_VertexFormat_EndBuild();

// Flushes the batch and empties the table; formats still held live on until let go.
void GR_VertexFormat_Shutdown();
// The table and the builder back to their start.
void GR_VertexFormat_ResetState();
