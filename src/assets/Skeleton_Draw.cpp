// Drawing skeletons: each slot's attachment in draw order through the vertex batch, tinted by the
// slot, the skeleton and the caller's colour; bounding boxes as lines in the draw colour.
#include <memory>
#include <vector>

#include "assets/Skeleton_BackEnd.h"
#include "assets/Skeleton_Instance.h"
#include "assets/Skeleton_Sprite.h"
#include "core/Value_Convert.h"
#include "os/OS_Gfx.h"
#include "render/GR_Batch.h"
#include "render/GR_Primitive.h"
#include "render/GR_Texture.h"
#include "render/GR_Transform.h"

namespace {

// The table is dereferenced without a check, so the plug-in must be present before anything here
// draws.
const QxSkeletonPlugin& Api() { return *Skeleton_Api(); }

// The factor of one colour channel (0xBBGGRR, `shift` its place) as a float.
double ChannelFactor(uint32_t colour, int32_t shift) { return float(double((colour >> shift) & 0xFF) / 255.0); }

// Multiplies slot, skeleton and caller factors per channel and swaps the byte order: the caller's
// red sits in the lowest byte, the vertex colour wants it in bits 16 to 23. With white slot and
// skeleton colours, colour 0x0000FF and alpha 1 give 0xFFFF0000.
uint32_t SlotColour(const float slot[4], const float skeleton[4], uint32_t colour, float alpha) {
    const auto channel = [](double a, double b, double c) { return uint32_t(Value_RealToInt64(a * b * c * 255.0)); };
    const uint32_t a = channel(slot[3], skeleton[3], alpha);
    const uint32_t r = channel(slot[0], skeleton[0], ChannelFactor(colour, 0));
    const uint32_t g = channel(slot[1], skeleton[1], ChannelFactor(colour, 8));
    const uint32_t b = channel(slot[2], skeleton[2], ChannelFactor(colour, 16));
    // The masks hold each product to its own byte: a red of 300 becomes 44 and does not spill into
    // alpha.
    return (a << 24) | ((r << 16) & 0xFF0000) | ((g << 8) & 0xFF00) | (b & 0xFF);
}

// The batch's room for `count` vertices of the attachment's page texture, and the part of that
// texture its image covers: the runtime's texture coordinates span the image, and a device
// texture may be larger than its image.
struct Target {
    // Write cursor that Put moves on; null when the batch gave no room, which callers check before
    // writing.
    GR_PrimVertex* out;
    float uScale, vScale;
};

// Reserves a triangle list, so three vertices in a row make one triangle. Callers must then write
// exactly `count` vertices through Put.
Target Vertices(const QxAttachment* attachment, uint32_t count) {
    const int32_t slot = Api().attachment_texture(attachment);
    DeviceTexture* texture = GR_Texture_GetDevice(slot);
    auto* out = static_cast<GR_PrimVertex*>(GR_Batch_AllocVerts(GFX_PT_TRIANGLELIST, texture, GR_VERTEX_PRIM, count));
    return {out, GR_Texture_GetWidthFraction(slot), GR_Texture_GetHeightFraction(slot)};
}

// The target is taken by reference because each call advances its cursor. A u of 1.0 on an image
// filling half the texture's width is written as 0.5.
void Put(Target& target, float x, float y, uint32_t colour, float u, float v) {
    *target.out++ = {x, y, g_GRTransform.depth, colour, u * target.uScale, v * target.vScale};
}

// Draws the attachment's four corners as two triangles. The corners come from the skeleton's world
// transform, so Pose has to run first.
void DrawRegion(const QxSkeleton* skeleton, int32_t slot, const QxAttachment* attachment, uint32_t colour) {
    float xy[8], uv[8];
    Api().region_world_vertices(skeleton, slot, attachment, xy, uv);
    Target target = Vertices(attachment, 6);
    if (!target.out) return;
    // Triangles 1-2-3 and 3-0-1 share the edge between corners 1 and 3 and together cover the
    // quad.
    for (const int32_t corner : {1, 2, 3, 3, 0, 1})
        Put(target, xy[2 * corner], xy[2 * corner + 1], colour, uv[2 * corner], uv[2 * corner + 1]);
}

// Expands the indexed mesh into a plain triangle list, one batch vertex for each index, so a
// vertex shared by several triangles is written several times.
void DrawMesh(const QxSkeleton* skeleton, int32_t slot, const QxAttachment* attachment, uint32_t colour) {
    const QxSkeletonPlugin& api = Api();
    const int32_t vertices = api.mesh_vertex_count(attachment), indices = api.mesh_index_count(attachment);
    // Leaving before Vertices is called means no batch room is reserved that the loop would not
    // fill; it also keeps negative counts out of the size conversions.
    if (vertices <= 0 || indices <= 0) return;
    std::vector<float> xy(size_t(vertices) * 2);
    api.mesh_world_vertices(skeleton, slot, attachment, xy.data());
    const uint16_t* index = api.mesh_indices(attachment);
    const float* uv = api.mesh_uvs(attachment);
    Target target = Vertices(attachment, uint32_t(indices));
    if (!target.out) return;
    for (int32_t i = 0; i < indices; ++i) {
        // Vertex 0 exists because the count was checked above, so a stray index bends a triangle
        // instead of reading past the arrays.
        const size_t v = index[i] < vertices ? index[i] : 0;  // an index past the vertices is the plug-in's fault
        Put(target, xy[2 * v], xy[2 * v + 1], colour, uv[2 * v], uv[2 * v + 1]);
    }
}

}  // namespace

// Draws the pose the skeleton already has and changes nothing in it; callers pose first.
void CSkeletonInstance::DrawSlots(uint32_t colour, float alpha) const {
    const QxSkeletonPlugin& api = Api();
    float skeleton[4];
    api.skeleton_colour(m_skeleton, skeleton);
    for (int32_t order = 0; order < api.data_slot_count(m_data); ++order) {
        // `order` is a place in the draw order, not a slot index. Animations can reorder slots, so
        // the slot must be looked up for each place.
        const int32_t slot = api.skeleton_draw_order(m_skeleton, order);
        const QxAttachment* attachment = slot >= 0 ? api.slot_attachment(m_skeleton, slot) : nullptr;
        if (!attachment) continue;
        float tint[4];
        api.slot_colour(m_skeleton, slot, tint);
        const uint32_t vertexColour = SlotColour(tint, skeleton, colour, alpha);
        switch (api.attachment_type(attachment)) {
        case QX_ATTACHMENT_REGION: DrawRegion(m_skeleton, slot, attachment, vertexColour); break;
        // Both mesh kinds go through the same plug-in calls, which return finished world
        // positions, so nothing here handles bone weights.
        case QX_ATTACHMENT_MESH:
        case QX_ATTACHMENT_SKINNED_MESH: DrawMesh(m_skeleton, slot, attachment, vertexColour); break;
        default: break;
        }
    }
}

// Draws what the last bounds update in Pose left in m_bounds: first the enclosing box, then each
// polygon.
void CSkeletonInstance::DrawBounds() const {
    const QxSkeletonPlugin& api = Api();
    float box[4];
    api.bounds_box(m_bounds, box);
    const float left = box[0], top = box[1], right = box[2], bottom = box[3];
    GR_Draw_Line(left, top, left, bottom);
    GR_Draw_Line(left, bottom, right, bottom);
    GR_Draw_Line(right, bottom, right, top);
    GR_Draw_Line(right, top, left, top);
    for (int32_t polygon = 0; polygon < api.bounds_polygon_count(m_bounds); ++polygon) {
        const float* xy = nullptr;
        const int32_t count = api.bounds_polygon(m_bounds, polygon, &xy);
        for (int32_t i = 0; i < count; ++i) {
            // The modulo closes the outline: with 4 points, the last edge runs from point 3 back
            // to point 0.
            const int32_t next = (i + 1) % count;
            GR_Draw_Line(xy[2 * i], xy[2 * i + 1], xy[2 * next], xy[2 * next + 1]);
        }
    }
}

// Chooses between the drawn instance's lasting skeleton state and, when there is none, a throwaway
// one made by Draw.
void CSkeletonSprite::DrawFrame(int32_t frame, float x, float y, float xscale, float yscale, float angle,
                                uint32_t colour, float alpha) {
    CInstance* drawn = Skeleton_DrawnInstance();
    const auto own = Skeleton_Hooks().instanceSkeleton;
    if (CSkeletonInstance* state = drawn && own ? own(drawn) : nullptr) {
        Api().set_y_down(1);
        // Passing the instance runs its pose event and recomputes the world transform even for an
        // unchanged frame, so bones set by the event show in this draw.
        state->Pose({frame, x, y, xscale, yscale, angle}, drawn);
        state->DrawSlots(colour, alpha);
        if (state->m_drawCollision) state->DrawBounds();
        return;
    }
    // Null names select the first animation and the default skin, and the null instance makes Draw
    // build a temporary state.
    Draw(nullptr, nullptr, frame, x, y, xscale, yscale, angle, colour, alpha, nullptr);
}

void CSkeletonSprite::Draw(const char* animation, const char* skin, int32_t frame, float x, float y, float xscale,
                           float yscale, float angle, uint32_t colour, float alpha, CInstance* instance) {
    // The setting takes no skeleton, so it belongs to the runtime as a whole and is made before
    // posing.
    Api().set_y_down(1);
    const auto own = Skeleton_Hooks().instanceSkeleton;
    CSkeletonInstance* state = instance && own ? own(instance) : nullptr;
    // Owns the state when the instance has none; `state` then points into it, so it has to live
    // until the drawing is done.
    std::unique_ptr<CSkeletonInstance> temporary;
    if (!state) {
        temporary = CSkeletonInstance::Make(*this);
        state = temporary.get();
    }
    if (!state) return;
    // An animation already playing is not set again, since that would put m_lastFrame back to 0
    // and restart the track.
    if (!animation) state->SetAnimation(nullptr);
    else if (state->GetAnimationName(0) != animation) state->SetAnimation(animation);
    // Setting a skin also resets the slots, so a skin already worn is left alone to keep
    // attachments chosen for them.
    if (!skin) state->SetSkin(nullptr);
    else if (state->GetSkinName() != skin) state->SetSkin(skin);
    state->Pose({frame, x, y, xscale, yscale, angle});
    state->DrawSlots(colour, alpha);
}

void CSkeletonSprite::DrawAtTime(const char* animation, const char* skin, float time, float x, float y, float xscale,
                                 float yscale, float angle, uint32_t colour, float alpha) {
    Api().set_y_down(1);
    const std::unique_ptr<CSkeletonInstance> state = CSkeletonInstance::Make(*this);
    if (!state) return;
    // The animation has to be set before PoseAtTime, which turns seconds into a frame using the
    // current animation's duration.
    state->SetAnimation(animation);
    state->SetSkin(skin);
    state->PoseAtTime(time, x, y, xscale, yscale, angle);
    state->DrawSlots(colour, alpha);
}

void CSkeletonSprite::DrawCollision(const char* animation, int32_t frame, float x, float y, float xscale,
                                    float yscale, float angle) {
    Api().set_y_down(1);
    const std::unique_ptr<CSkeletonInstance> state = CSkeletonInstance::Make(*this);
    if (!state) return;
    state->SetAnimation(animation);
    // Posing fills the bounds that DrawBounds reads. No skin is chosen, so the default one from
    // Setup applies.
    state->Pose({frame, x, y, xscale, yscale, angle});
    state->DrawBounds();
}
