// Drawing a particle system: shapes as textured quads straight into the vertex batch, sprites
// through the sprite's own drawing, with additive blending switched only where consecutive
// particles differ.
#include <cmath>
#include <cstdint>

#include "assets/Particle_Main.h"
#include "assets/Sprite_Resource.h"
#include "assets/Sprite_Table.h"
#include "render/GR_Batch.h"
#include "render/GR_State.h"
#include "render/GR_Transform.h"

namespace {

constexpr int32_t kTriangleList = 4;
// Half the side of a shape, so at scale 1 and size 1 the quad is 64 units wide.
constexpr float kShapeHalf = 32;
constexpr float kDegrees = 0.017453292f;

// A wave for t in [0, 4): -1 at 0, 0 at 1, 1 at 2 and 0 again at 3.
float Triangle(float t) { return (t > 2 ? 4 - t : t) - 1; }

// 0xAARRGGBB from a 0xBBGGRR colour and an alpha real (truncated, held to 0..255, NaN as 0).
uint32_t VertexColour(int32_t colour, float alpha) {
    // Alpha 0.5 gives 127.5, cut to 127, so colour 0x112233 becomes 0x7F332211. The comparisons
    // are ordered so that NaN fails both and ends as 0.
    const float scaled = alpha * 255;
    const uint32_t a = scaled >= 255 ? 255 : scaled >= 1 ? static_cast<uint32_t>(scaled) : 0;
    const auto c = static_cast<uint32_t>(colour);
    return a << 24 | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// The drawn angle and size: the stored ones with their wiggles, the angle along the direction
// when the orientation is relative.
struct Look {
    float angle, size;
};
Look LookOf(const Particle& p, const ParticleType& t) {
    float angle = p.angle + (t.orientationRelative ? p.direction : 0);
    // A cycle of 16 steps. The seed shifts its phase so that particles of one age don't sway
    // together, and doubling it here separates angle from size. Seed 3 at age 2 gives 8, so t is 2
    // and the full wiggle is added.
    angle += t.orientationWiggle * Triangle(static_cast<float>((p.age + 2 * p.seed) % 16) * 0.25f);
    const float size = p.size + t.sizeWiggle * Triangle(static_cast<float>((p.seed + p.age) % 16) * 0.25f);
    return {angle, size};
}

void DrawShape(const Particle& p, const ParticleType& t, DeviceTexture* texture, float ox, float oy) {
    if (!texture) return;
    const Look look = LookOf(p, t);
    // Only the centre is cut to whole units; the corner offsets keep their fractions.
    const float cx = std::trunc(p.x + ox), cy = std::trunc(p.y + oy);
    const float hx = kShapeHalf * t.xscale * look.size, hy = kShapeHalf * t.yscale * look.size;
    // Corners TL, TR, BR, BL as offsets from the centre.
    float dx[4] = {-hx, hx, hx, -hx}, dy[4] = {-hy, -hy, hy, hy};
    float x[4], y[4];
    // Below a hundredth of a degree the corners skip the rotation and stay exactly axis-aligned.
    const bool turned = std::fabs(look.angle) >= 0.01f;
    const float r = look.angle * kDegrees, c = std::cos(r), s = std::sin(r);
    for (int i = 0; i < 4; ++i) {
        x[i] = turned ? cx + dx[i] * c + dy[i] * s : cx + dx[i];
        // y grows downwards, so the signs here turn a positive angle counter-clockwise on the
        // screen.
        y[i] = turned ? cy - dx[i] * s + dy[i] * c : cy + dy[i];
    }
    auto* v = static_cast<GR_PrimVertex*>(GR_Batch_AllocVerts(kTriangleList, texture, GR_VERTEX_PRIM, 6));
    // Without room in the batch this one particle is left out.
    if (!v) return;
    const uint32_t colour = VertexColour(p.colour, p.alpha);
    const float z = g_GRTransform.depth;
    // Two triangles that share the diagonal from top left to bottom right.
    static constexpr int kCorner[6] = {0, 1, 2, 2, 3, 0};
    static constexpr float kU[4] = {0, 1, 1, 0}, kV[4] = {0, 0, 1, 1};
    for (int i = 0; i < 6; ++i) v[i] = {x[kCorner[i]], y[kCorner[i]], z, colour, kU[kCorner[i]], kV[kCorner[i]]};
}

// Stretching spreads the frames over the life: 8 frames at age 25 of 100 give frame 2. The product
// is 64-bit so that it can't overflow. Otherwise the frame advances by one each step. The result
// isn't wrapped to the frame count here.
int32_t SpriteFrame(const Particle& p, const ParticleType& t, int32_t frames) {
    if (!t.animate) return p.frameOffset;
    if (t.stretch) return static_cast<int32_t>(p.life > 0 ? int64_t(frames) * p.age / p.life : 0) + p.frameOffset;
    return p.frameOffset + p.age;
}

void DrawSprite(CSprite& sprite, const Particle& p, const ParticleType& t, float ox, float oy) {
    const Look look = LookOf(p, t);
    sprite.DrawExt(SpriteFrame(p, t, sprite.m_numb), p.x + ox, p.y + oy, t.xscale * look.size, t.yscale * look.size,
                   look.angle, static_cast<uint32_t>(p.colour), p.alpha);
}

}  // namespace

void ParticleSystem_Render(int32_t system) {
    ParticleSystemSettings settings{};
    if (!ParticleSystem_GetSettings(system, &settings)) return;
    int32_t count = 0;
    const Particle* particles = ParticleSystem_Particles(system, &count);
    // Read before the loop and put back at the end, so the caller's setting holds whatever the
    // drawing does to it.
    const bool interpolation = GR_State_GetInterpolation();
    // The loop counts on blend mode 0 at entry, because a mode is set only when a particle differs
    // from this flag.
    bool additive = false;
    for (int32_t n = 0; n < count; ++n) {
        // New particles are appended, so index 0 is the oldest. Going forwards puts the newest on
        // top, going backwards the oldest.
        const Particle& p = particles[settings.oldToNew ? n : count - 1 - n];
        // Ends the drawing of the whole system, while a missing type below skips just its own
        // particle.
        if (p.life <= 0) break;
        const ParticleType* t = ParticleType_Get(p.type);
        if (!t) continue;
        CSprite* sprite = Sprite_Get(t->sprite);
        // An existing sprite wins over the shape. It needs at least one frame, and without a
        // sprite the shape must be a valid index.
        if (sprite ? sprite->m_numb <= 0 : t->shape < 0 || t->shape >= PARTICLE_SHAPES) break;
        if (t->additive != additive) {
            additive = t->additive;
            GR_State_SetBlendMode(additive ? 1 : 0);
        }
        if (sprite) DrawSprite(*sprite, p, *t, settings.x, settings.y);
        else DrawShape(p, *t, Particle_ShapeTexture(t->shape), settings.x, settings.y);
    }
    GR_State_SetBlendMode(0);
    GR_State_SetInterpolation(interpolation);
}

// The automatic path, which respects autoDraw; ParticleSystem_Render draws whatever that flag
// says.
void ParticleSystem_Draw(int32_t system) {
    ParticleSystemSettings settings{};
    if (ParticleSystem_GetSettings(system, &settings) && settings.autoDraw) ParticleSystem_Render(system);
}
