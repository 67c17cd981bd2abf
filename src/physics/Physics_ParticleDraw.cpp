// The world's particles read into buffers and drawn as a sprite's frame.
#include <algorithm>

#include "assets/Sprite_Resource.h"
#include "assets/Sprite_Table.h"
#include "core/Math_Trig.h"
#include "data/Buffer_Core.h"
#include "os/OS_Gfx.h"
#include "physics/Physics_World.h"
#include "render/GR_Batch.h"
#include "render/GR_Primitive.h"
#include "render/GR_QuadWrite.h"
#include "render/GR_TPage.h"

namespace {

// Bits choosing what WriteParticleData puts out. Position and velocity are two values each, so all
// five bits together (31) give seven values a particle.
enum : uint32_t {
    DATA_FLAGS = 1,
    DATA_POSITION = 2,
    DATA_VELOCITY = 4,
    DATA_COLOUR = 8,
    DATA_CATEGORY = 16,
};
enum : int32_t { BUFFER_U32 = 5, BUFFER_S32 = 6, BUFFER_F32 = 8 };

// The particle's colour as vertices carry it.
uint32_t VertexColour(uint32_t packed) {
    // Red and blue change places: the packed 0xFF0080FF becomes 0xFFFF8000.
    const uint32_t r = packed & 0xFF, g = (packed >> 8) & 0xFF, b = (packed >> 16) & 0xFF, a = packed >> 24;
    return a << 24 | r << 16 | g << 8 | b;
}

// A sprite frame as the particles draw it: the texture, its coordinates, and the rectangle's
// place about a particle before scaling.
struct Frame {
    GR_QuadSource source;
    GR_QuadUV uv{0, 0, 1, 1};
    float left = 0, top = 0, width = 0, height = 0;
};

// False, with nothing to draw, for a missing sprite, one without frames or a sub-image out of
// range; the index is not wrapped.
bool FindFrame(int32_t sprite, int32_t subImage, Frame& frame) {
    const CSprite* found = Sprite_Get(sprite);
    if (!found || found->m_numb <= 0 || subImage < 0 || subImage >= found->m_numb) return false;
    const SpriteFrameRef ref = found->GetTexture(subImage);
    if (ref.kind == SpriteFrameRef::PAGE_ENTRY) {
        TexturePageEntry* entry = GR_TPE_Get(ref.value);
        if (!entry || !GR_Quad_PageSource(entry, frame.source)) return false;
        // This changes the shared entry itself, and has to come before the coordinates and the
        // size are read from it.
        if (entry->cropWidth == 0) entry->cropWidth = 1;
        if (entry->cropHeight == 0) entry->cropHeight = 1;
        frame.uv = GR_Quad_EntryUV(*entry, frame.source);
        // The entry's offset says where its pixels sit within the sprite: an offset of 4 with an
        // origin of 16 puts the left edge 12 pixels left of the particle.
        frame.left = float(entry->xOffset - found->m_xOrigin);
        frame.top = float(entry->yOffset - found->m_yOrigin);
        frame.width = entry->cropWidth;
        frame.height = entry->cropHeight;
        return true;
    }
    if (ref.kind != SpriteFrameRef::SLOT || !GR_Quad_SlotSource(ref.value, frame.source)) return false;
    const GR_QuadSource& s = frame.source;
    // The image may cover just part of its texture: 96 pixels wide with an inverse width of 1/128
    // ends at 0.75.
    frame.uv = {0, 0, s.width * s.invWidth, s.height * s.invHeight};
    frame.left = float(-found->m_xOrigin);
    frame.top = float(-found->m_yOrigin);
    frame.width = s.width;
    frame.height = s.height;
    return true;
}

// The defaults are the plain look DrawParticles uses; `colour` counts only when `oneColour` is
// set.
struct Look {
    float xScale = 1, yScale = 1, angle = 0;  // radians
    bool oneColour = false;
    uint32_t colour = 0;
};

void Draw(const PhysicsParticleSystem& particles, float toPixels, uint32_t mask, int32_t category, const Frame& frame,
          const Look& look) {
    // Matches are gathered first so that each request can ask for exactly the vertices it will
    // fill.
    std::vector<int32_t> matching;
    for (int32_t i = 0; i < particles.Count(); ++i) {
        const uint32_t flags = particles.Flags()[size_t(i)];
        // A particle without flags has no bit a mask could match, so it is drawn whatever the
        // mask.
        if ((flags == 0 || (flags & mask)) && (category == 0 || particles.UserData()[size_t(i)] == category))
            matching.push_back(i);
    }
    // Scaling works outward from the particle: a left edge of -12 and a width of 20 at scale 2
    // span -24 to 16.
    const float left = frame.left * look.xScale, top = frame.top * look.yScale;
    const float right = left + frame.width * look.xScale, bottom = top + frame.height * look.yScale;
    // Each quad is two triangles, six vertices, so a request holds whole quads only. If 400
    // fitted, 1000 particles would go out as 400, 400 and 200.
    constexpr size_t kPerRequest = GR_BATCH_MAX_VERTICES / 6;
    for (size_t from = 0; from < matching.size(); from += kPerRequest) {
        const size_t count = std::min(kPerRequest, matching.size() - from);
        auto* out = static_cast<GR_PrimVertex*>(
            GR_Batch_AllocVerts(GFX_PT_TRIANGLELIST, frame.source.texture, GR_VERTEX_PRIM, uint32_t(6 * count)));
        // Without vertices the rest of the particles are skipped; the batches already filled
        // stand.
        if (!out) return;
        for (size_t k = 0; k < count; ++k) {
            const auto i = size_t(matching[from + k]);
            const b2Vec2 p = particles.Positions()[i];
            const uint32_t c = look.oneColour ? look.colour : VertexColour(particles.Colours()[i]);
            const uint32_t colours[4] = {c, c, c, c};
            const GR_QuadCorners corners =
                GR_Quad_Place(p.x * toPixels, p.y * toPixels, left, top, right, bottom, look.angle, 0.001f);
            GR_Quad_Fill(out + 6 * k, corners, frame.uv, colours, GR_QuadOrder::Standard, false);
        }
    }
}

}  // namespace

void CPhysicsWorld::WriteParticleData(IBuffer& buffer, uint32_t flags, int32_t first, int32_t end) const {
    const int32_t count = m_particles.Count();
    // The range is half open and is refused as a whole, not clamped. `first` must name an existing
    // particle, so an empty system writes nothing.
    if (!(first >= 0 && first < count && first <= end && end <= count)) return;
    // The world keeps metres per pixel; the reciprocal turns metres back into pixels, so 0.1 gives
    // 10.
    const float toPixels = float(1.0 / double(m_pixelToMetre));
    const int32_t start = buffer.m_cursor;
    auto u32 = [&](uint32_t v) { buffer.Write(BUFFER_U32, BufferOperand::OfInteger(v)); };
    auto f32 = [&](float v) { buffer.Write(BUFFER_F32, BufferOperand::OfFloat(v)); };
    for (auto i = size_t(first); i < size_t(end); ++i) {
        // Values are packed per particle in this fixed order, with unselected ones leaving no gap,
        // so a reader has to walk them with the same flags.
        if (flags & DATA_FLAGS) u32(m_particles.Flags()[i]);
        if (flags & DATA_POSITION) {
            f32(m_particles.Positions()[i].x * toPixels);
            f32(m_particles.Positions()[i].y * toPixels);
        }
        if (flags & DATA_VELOCITY) {
            f32(m_particles.Velocities()[i].x * toPixels);
            f32(m_particles.Velocities()[i].y * toPixels);
        }
        if (flags & DATA_COLOUR) u32(VertexColour(m_particles.Colours()[i]));
        if (flags & DATA_CATEGORY) buffer.Write(BUFFER_S32, BufferOperand::OfInteger(m_particles.UserData()[i]));
    }
    // The cursor goes back to where it stood, so the caller can read the data from there at once.
    buffer.Seek(0, start);
}

void CPhysicsWorld::DrawParticles(uint32_t typeMask, int32_t category, int32_t sprite, int32_t subImage) const {
    Frame frame;
    // Each particle keeps its own colour here, at scale 1 and without rotation.
    if (FindFrame(sprite, subImage, frame))
        Draw(m_particles, float(1.0 / double(m_pixelToMetre)), typeMask, category, frame, Look{});
}

void CPhysicsWorld::DrawParticlesExt(uint32_t typeMask, int32_t category, int32_t sprite, int32_t subImage,
                                     float xScale, float yScale, float angle, int32_t colour, float alpha) const {
    Frame frame;
    if (!FindFrame(sprite, subImage, frame)) return;
    // The one colour and alpha replace the particles' own colours, and the angle arrives in
    // degrees while Look holds radians.
    const Look look{xScale, yScale, Math_DegToRadStepwise(angle), true, GR_ColourAlphaToARGB(colour, alpha)};
    Draw(m_particles, float(1.0 / double(m_pixelToMetre)), typeMask, category, frame, look);
}
