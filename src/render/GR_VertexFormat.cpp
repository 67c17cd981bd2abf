// The vertex format table, the builder and the declarations.
#include "render/GR_VertexFormat.h"

#include "render/GR_Batch.h"
#include "render/GR_Device.h"

namespace {

struct ElementType {
    int32_t size;
    uint8_t declType;
};
constexpr ElementType kTypes[] = {{4, GFX_DECLTYPE_FLOAT1}, {8, GFX_DECLTYPE_FLOAT2}, {12, GFX_DECLTYPE_FLOAT3},
                                  {16, GFX_DECLTYPE_FLOAT4}, {4, GFX_DECLTYPE_COLOR},  {4, GFX_DECLTYPE_UBYTE4}};
// Declaration usages of usages 1..14.
constexpr uint8_t kUsages[] = {GFX_DECLUSAGE_POSITION,    GFX_DECLUSAGE_COLOR,   GFX_DECLUSAGE_NORMAL,
                               GFX_DECLUSAGE_TEXCOORD,    GFX_DECLUSAGE_BLENDWEIGHT, GFX_DECLUSAGE_BLENDWEIGHT,
                               GFX_DECLUSAGE_TANGENT,     GFX_DECLUSAGE_TANGENT, GFX_DECLUSAGE_BINORMAL,
                               GFX_DECLUSAGE_TESSFACTOR,  GFX_DECLUSAGE_POSITIONT, GFX_DECLUSAGE_FOG,
                               GFX_DECLUSAGE_DEPTH,       GFX_DECLUSAGE_SAMPLE};

struct FormatState {
    std::vector<VertexFormatRef> table;  // null slots are free
    VertexFormatRef building;
    int32_t nextBit = 0;  // 0 once 32 elements are in
};
FormatState g_formats;

bool ValidType(int32_t type) { return type >= VERTEX_TYPE_FLOAT1 && type <= VERTEX_TYPE_UBYTE4; }
bool ValidUsage(int32_t usage) { return usage >= VERTEX_USAGE_POSITION && usage <= VERTEX_USAGE_LAST; }

VertexFormatRef* Slot(int32_t id) {
    const uint32_t bits = uint32_t(id);
    if (id < 0 || !(bits & GR_USER_VERTEX_FORMAT)) return nullptr;
    const uint32_t slot = bits & ~GR_USER_VERTEX_FORMAT;
    return slot < g_formats.table.size() ? &g_formats.table[slot] : nullptr;
}

}  // namespace

VertexFormat::~VertexFormat() { GR_VertexFormat_ReleaseDeclaration(*this); }

int32_t VertexFormat::AddElement(int32_t type, int32_t usage, int32_t bit) {
    elements.push_back({vertexSize, type, usage, bit});
    elementMask |= bit;
    vertexSize += GR_VertexFormat_TypeSize(type);
    return vertexSize;
}

int32_t GR_VertexFormat_TypeSize(int32_t type) { return ValidType(type) ? kTypes[type - 1].size : 0; }

VertexFormat* GR_VertexFormat_Get(int32_t id) {
    VertexFormatRef* slot = Slot(id);
    return slot ? slot->get() : nullptr;
}

VertexFormatRef GR_VertexFormat_Hold(int32_t id) {
    VertexFormatRef* slot = Slot(id);
    return slot ? *slot : nullptr;
}

VertexFormat* GR_VertexFormat_Register(VertexFormatRef format) {
    std::vector<VertexFormatRef>& table = g_formats.table;
    size_t slot = 0;
    while (slot < table.size() && table[slot]) ++slot;
    if (slot == table.size()) table.emplace_back();
    format->id = int32_t(uint32_t(slot) | GR_USER_VERTEX_FORMAT);
    table[slot] = std::move(format);
    return table[slot].get();
}

std::vector<GfxVertexElement> GR_VertexFormat_Elements(const VertexFormat& format) {
    std::vector<GfxVertexElement> out;
    int32_t seen[VERTEX_USAGE_LAST + 1] = {};
    for (const VertexFormatElement& e : format.elements) {
        if (!ValidType(e.type) || !ValidUsage(e.usage)) continue;
        out.push_back({0, uint16_t(e.offset), kTypes[e.type - 1].declType, 0, kUsages[e.usage - 1],
                       uint8_t(seen[e.usage]++)});
    }
    out.push_back(GFX_DECL_END);
    return out;
}

void GR_VertexFormat_CreateDeclaration(VertexFormat& format) {
    GR_VertexFormat_ReleaseDeclaration(format);
    IGfxDevice* device = GR_Device();
    if (!device) return;
    const std::vector<GfxVertexElement> elements = GR_VertexFormat_Elements(format);
    if (device->CreateVertexDeclaration(elements.data(), &format.declaration) < 0) format.declaration = nullptr;
}

void GR_VertexFormat_ReleaseDeclaration(VertexFormat& format) {
    if (format.declaration) format.declaration->Release();
    format.declaration = nullptr;
}

GfxVertexDeclaration* GR_VertexFormat_Declaration(VertexFormat& format) {
    if (!format.declaration) GR_VertexFormat_CreateDeclaration(format);
    return format.declaration;
}

void GR_VertexFormat_Delete(uint32_t id) {
    for (VertexFormatRef& slot : g_formats.table) {
        if (!slot || uint32_t(slot->id) != id) continue;
        GR_Batch_Flush();
        slot.reset();
        return;
    }
}

bool GR_VertexFormat_Building() { return g_formats.building != nullptr; }

bool GR_VertexFormat_HasRoom() { return g_formats.nextBit != 0; }

void GR_VertexFormat_BeginBuild() {
    g_formats.building = std::make_shared<VertexFormat>();
    g_formats.nextBit = 1;
}

void GR_VertexFormat_AddToBuild(int32_t type, int32_t usage) {
    g_formats.building->AddElement(type, usage, g_formats.nextBit);
    g_formats.nextBit = int32_t(uint32_t(g_formats.nextBit) << 1);
}

int32_t GR_VertexFormat_EndBuild() {
    VertexFormat* format = GR_VertexFormat_Register(std::move(g_formats.building));
    GR_VertexFormat_CreateDeclaration(*format);
    g_formats.building = nullptr;
    g_formats.nextBit = 0;
    return format->id;
}

void GR_VertexFormat_Shutdown() {
    GR_Batch_Flush();
    g_formats.table.clear();
}

void GR_VertexFormat_ResetState() {
    g_formats.table.clear();
    g_formats.building = nullptr;
    g_formats.nextBit = 0;
}
