// Drawing the layers of the current room and their background, instance, sprite, tilemap,
// particle-system and tile elements.
#include "room/Layer_Draw.h"

#include <algorithm>
#include <vector>

#include "assets/Asset_Services.h"
#include "assets/Sprite_Resource.h"
#include "assets/Sprite_Table.h"
#include "core/Event_Context.h"
#include "core/Script_Table.h"
#include "core/Value_Convert.h"
#include "instance/Event_Perform.h"
#include "render/GR_Batch.h"
#include "render/GR_Device.h"
#include "render/GR_Primitive.h"
#include "render/GR_Shader.h"
#include "render/GR_State.h"
#include "render/GR_Texture.h"
#include "render/GR_Transform.h"
#include "room/Layer_Core.h"
#include "room/Layer_Room.h"
#include "room/Layer_Types.h"
#include "room/Room_Draw.h"
#include "room/Room_Run.h"

namespace {

// Ordered for a triangle strip: corners 0, 1, 2 and then 1, 2, 3 make the two triangles that cover
// the square from -1 to 1. kClipUV follows the same order.
constexpr float kClipCorners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr float kClipUV[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};

// Laid over the memory the batch gives out for GR_VERTEX_COLOUR, so the order and size of the
// fields must match that format: three floats of position, then the packed colour.
struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};

int32_t FrameOf(float imageIndex) { return Value_RealToInt32(imageIndex); }

// A layer's shader counts only while it names one: an index left behind by a deleted shader
// draws the layer without.
Shader* LayerShader(const CLayer& layer) { return layer.shader == -1 ? nullptr : Shader_Get(layer.shader); }

void SetShader(Shader* shader) {
    // What is batched so far belongs to the shader in use until now, so it must go out before the
    // change. A null shader ends the layer's own.
    GR_Batch_Flush();
    Shader_SetPending(shader);
    if (Shader_Dirty()) Shader_Apply();
}

// The strip over the whole target in clip space: textured on the white texture while a shader
// draws (a shader samples whatever it is given), plain coloured vertices otherwise.
void AppendClipStrip(uint32_t colour) {
    // When a shader is active but the white texture has no device texture, the plain coloured
    // strip is used after all.
    DeviceTexture* white = Shader_Active() ? GR_Texture_GetDevice(g_GRDevice.defaultTextureSlot) : nullptr;
    if (white) {
        auto* v = static_cast<GR_PrimVertex*>(GR_Batch_AllocVerts(GFX_PT_TRIANGLESTRIP, white, GR_VERTEX_PRIM, 4));
        if (!v) return;
        for (int32_t i = 0; i < 4; ++i)
            v[i] = {kClipCorners[i][0], kClipCorners[i][1], 1, colour, kClipUV[i][0], kClipUV[i][1]};
        return;
    }
    auto* v = static_cast<ColourVertex*>(GR_Batch_AllocVerts(GFX_PT_TRIANGLESTRIP, nullptr, GR_VERTEX_COLOUR, 4));
    if (!v) return;
    for (int32_t i = 0; i < 4; ++i) v[i] = {kClipCorners[i][0], kClipCorners[i][1], 1, colour};
}

// A background without a sprite is its colour over the whole target, whatever the view: drawn in
// clip space with every matrix the identity, and without culling.
void FillWithColour(uint32_t blend, float alpha) {
    // The matrix constants serve as indexes into `saved`, so all three must lie within 0 to 2.
    GR_Matrix saved[3], identity;
    GR_Matrix_BuildIdentity(identity);
    for (int32_t index : {GR_MATRIX_WORLD, GR_MATRIX_VIEW, GR_MATRIX_PROJECTION}) {
        GR_D3D_GetMatrix(index, saved[index]);
        GR_D3D_SetMatrix(index, identity);
    }
    // Push and Pop enclose the culling change, so the caller's setting returns afterwards.
    g_GPUState.Push();
    GR_State_SetCulling(false);
    // The mask keeps only the colour's low 24 bits, so 0xFF0000FF becomes 0x0000FF; opacity comes
    // from `alpha` alone.
    AppendClipStrip(GR_ColourAlphaToARGB(int32_t(blend & 0xFFFFFF), alpha));
    // The kept projection is the one set, without the device's correction: it goes back as it was.
    for (int32_t index : {GR_MATRIX_WORLD, GR_MATRIX_VIEW, GR_MATRIX_PROJECTION}) GR_D3D_SetMatrix(index, saved[index]);
    g_GPUState.Pop();
}

// The tile's rectangle in either order of its corners meets the visible area.
bool TileMeets(const GR_IntRect& rect, const CLayerTileElement& tile) {
    // A negative scale puts the second corner before the first: x 100, width 32 and scale -1 give
    // 68, so the tile spans 68 to 100. That is why the test below takes the lesser and the greater
    // of the two. Edges that merely touch count as meeting.
    const float x2 = tile.x + float(tile.width) * tile.xscale, y2 = tile.y + float(tile.height) * tile.yscale;
    return float(rect.right) >= std::min(tile.x, x2) && float(rect.bottom) >= std::min(tile.y, y2) &&
           float(rect.left) <= std::max(tile.x, x2) && float(rect.top) <= std::max(tile.y, y2);
}

void DrawElement(const GR_IntRect& rect, CLayer& layer, CLayerElement& element) {
    // The casts rest on `kind` alone, so it must agree with the record the element really is.
    switch (element.kind) {
        case LAYERELEMENT_BACKGROUND:
            return Draw_BackgroundElement(rect, layer, static_cast<CLayerBackgroundElement&>(element));
        case LAYERELEMENT_INSTANCE:
            return Draw_InstanceElement(rect, layer, static_cast<CLayerInstanceElement&>(element));
        case LAYERELEMENT_SPRITE:
            return Draw_SpriteElement(rect, layer, static_cast<CLayerSpriteElement&>(element));
        case LAYERELEMENT_TILEMAP:
            return Draw_TilemapElement(rect, &layer, static_cast<CLayerTilemapElement*>(&element), 0, 0, 0);
        case LAYERELEMENT_PARTICLESYSTEM:
            return ParticleSystem_Draw(static_cast<CLayerParticleElement&>(element).system);
        case LAYERELEMENT_TILE:
            return Draw_TileElement(rect, layer, static_cast<CLayerTileElement&>(element));
        default:
            return;  // no other kind is ever made
    }
}

}  // namespace

void Layer_RunDrawScript(int32_t layerId, int32_t script, int32_t type, int32_t subtype) {
    if (script == -1) return;
    // One shared instance serves as both self and other for every layer script; while there is
    // none, no layer script runs.
    CInstance* self = Layer_ScriptInstance;
    if (!self) return;
    const EventContext saved = g_EventContext;
    // While the script runs, the event's object index holds the layer's id. Just the three fields
    // set here are put back afterwards, so a nested call leaves the outer event's values in place.
    g_EventContext.objectIndex = layerId;
    g_EventContext.type = type;
    g_EventContext.number = subtype;
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    Script_Perform(script, self, self, 0, result, nullptr);
    // The script's answer is not used, but whatever it holds must still be released.
    result.FreePayload();
    g_EventContext.objectIndex = saved.objectIndex;
    g_EventContext.type = saved.type;
    g_EventContext.number = saved.number;
}

void Layer_WalkForDrawing(CRoom& room, int32_t type, int32_t subtype, const std::function<void(CLayer&)>& enter,
                          const std::function<void(CLayer&, CLayerElement&)>& visit) {
    // Ids are gathered up front, from the list's end, because scripts run during the walk may
    // make, move or destroy layers. Depths 0, 100, 300 are drawn as 300, 100, 0. A layer made
    // meanwhile is not in this list and waits for the next walk.
    std::vector<int32_t> deepestFirst;
    deepestFirst.reserve(size_t(room.layers.list.count));
    for (const CLayer* layer = room.layers.list.last; layer; layer = layer->previous)
        deepestFirst.push_back(layer->id);
    for (int32_t id : deepestFirst) {
        CLayer* layer = Layer_FindById(&room, id);
        // An id whose layer has gone since the list was made is passed over.
        if (!layer || !layer->visible) continue;
        enter(*layer);
        // Kept in a local so that the reset at the end still happens if the layer is destroyed on
        // the way.
        Shader* shader = LayerShader(*layer);
        if (shader) SetShader(shader);
        Layer_RunDrawScript(id, layer->beginScript, type, subtype);
        // The begin script may have destroyed the layer, so the old pointer can't be relied on;
        // when the lookup fails, no elements are visited.
        layer = Layer_FindById(&room, id);
        for (CLayerElement* element = layer ? layer->elements.first : nullptr; element;) {
            // Read before the visit, so the walk can go on even if the element is taken off the
            // layer while it is drawn.
            CLayerElement* next = element->next;
            visit(*layer, *element);
            element = next;
        }
        // Looked up once more, since the visits may have ended the layer; its end script then does
        // not run.
        if ((layer = Layer_FindById(&room, id))) Layer_RunDrawScript(id, layer->endScript, type, subtype);
        if (shader) SetShader(nullptr);
    }
}

void Draw_Layers(const GR_IntRect& rect) {
    CRoom* room = Room_Current();
    if (!room) return;
    // The depth is set on entering each layer, before its shader and begin script, so everything
    // drawn for the layer shares it. A forced depth replaces the depth of every layer but does not
    // alter the order they are drawn in.
    Layer_WalkForDrawing(
        *room, ev_draw, 0,
        [](CLayer& layer) { GR_3D_SetDepth(float(Layer_ForceDepth ? Layer_ForcedDepth : layer.depth)); },
        [&rect](CLayer& layer, CLayerElement& element) { DrawElement(rect, layer, element); });
    // Sends out what the last layer left in the batch before control returns to the caller.
    GR_Batch_Flush();
}

void Draw_BackgroundElement(const GR_IntRect& rect, const CLayer& layer, const CLayerBackgroundElement& element) {
    const LayerBackgroundData* data = element.data;
    if (!data || !data->visible) return;
    CSprite* sprite = Sprite_Get(data->sprite);
    // An index that yields no sprite leads to the plain colour fill, which ignores the layer's
    // offset and the element's scale and tiling.
    if (!sprite) return FillWithColour(data->blend, data->alpha);
    sprite->DrawTiled(FrameOf(data->imageIndex), layer.x, layer.y, data->xscale, data->yscale, data->htiled,
                      data->vtiled, float(rect.left), float(rect.top), float(rect.right - rect.left),
                      float(rect.bottom - rect.top), data->blend, data->alpha);
}

void Draw_InstanceElement(const GR_IntRect&, const CLayer&, const CLayerInstanceElement& element) {
    CInstance* instance = element.instance;
    // An element that is not bound has no instance and draws nothing. The layer's offset is not
    // applied to instances.
    if (instance && Draw_IsDrawable(instance)) Draw_Instance(instance);
}

void Draw_SpriteElement(const GR_IntRect&, const CLayer& layer, const CLayerSpriteElement& element) {
    // The element's position is relative to its layer: layer x 10 and element x 5 draw at 15. A
    // sprite that can't be found draws nothing.
    if (CSprite* sprite = Sprite_Get(element.sprite))
        sprite->DrawExt(FrameOf(element.imageIndex), layer.x + element.x, layer.y + element.y, element.xscale,
                        element.yscale, element.angle, element.blend, element.alpha);
}

void Draw_TileElement(const GR_IntRect& rect, const CLayer& layer, const CLayerTileElement& element) {
    if (!element.visible || !TileMeets(rect, element)) return;
    // Looked up only after the visibility tests, so hidden tiles cost no search. The frame is
    // always 0, as a tile has no animation here.
    if (CSprite* sprite = Sprite_Get(element.sprite))
        sprite->DrawPart(0, float(element.left), float(element.top), float(element.width), float(element.height),
                         layer.x + element.x, layer.y + element.y, element.xscale, element.yscale, element.blend,
                         element.alpha);
}
