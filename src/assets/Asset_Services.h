// What the runner uses of sprites, backgrounds, fonts, particles and skeleton animation.
//
// Backgrounds and fonts are real (Background_Table.h, Font_Table.h, included here for the runner).
// STAND-IN: the graphic-assets work brings the "SPRT" reader, collision masks, particle systems
// and skeletons. Until then the sprite table is empty unless a test puts
// sprites in it (Sprite_StandInAdd), precise collision tests are box tests, and the remaining
// operations do nothing. The assets work replaces this file and keeps these names.
#pragma once
#include <cstdint>

#include "assets/Background_Table.h"
#include "assets/Font_Table.h"

class CInstance;

constexpr int32_t SPRITE_KIND_SKELETON = 2;

// Where a mask is placed for a precise test: the frame, the instance's box, its position in whole
// pixels, and its scales and angle.
struct SpritePose {
    int32_t frame;
    int32_t left, top, right, bottom;
    int32_t x, y;
    float xscale, yscale, angle;
};

// How a skeleton is posed for a test: its frame, position, scales and angle.
struct SkeletonPose {
    int32_t frame;
    float x, y, xscale, yscale, angle;
};

class CSprite {
public:
    // Precise tests against the mask of a posed frame, in room pixels. The callers have already
    // found the boxes meeting. (Stand-in: the mask fills its box, so each answers true.)
    bool CollidePoint(const SpritePose& pose, int32_t px, int32_t py) const;
    bool CollideRectangle(const SpritePose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // The ellipse inscribed in the rectangle.
    bool CollideEllipse(const SpritePose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    bool CollideLine(const SpritePose& pose, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // Whether this posed mask and the other's overlap.
    bool PreciseCollision(const SpritePose& pose, const CSprite& other, const SpritePose& otherPose) const;

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_xOrigin = 0;
    int32_t m_yOrigin = 0;
    // The collision box, inclusive, in sprite pixels.
    int32_t m_bboxLeft = 0;
    int32_t m_bboxTop = 0;
    int32_t m_bboxRight = 0;
    int32_t m_bboxBottom = 0;
    int32_t m_numb = 1;  // frames
    bool m_preciseCollision = false;
    int32_t m_kind = 0;
    float m_playbackSpeed = 1;  // frames per second on newer images
    const char* m_pName = nullptr;  // not owned
};

bool Sprite_IsValid(int32_t index);
const CSprite* Sprite_Get(int32_t index);  // null when not valid
// The first sprite of exactly that name; -1 when none.
int32_t Sprite_FindByName(const char* name);
const char* Sprite_GetName(int32_t index);  // "<undefined>" without a sprite
// Appends a sprite to the table; its index.
int32_t Sprite_StandInAdd(const CSprite& sprite);
void Sprite_FreeAll();
void Sprite_InitTextures();

// The skeleton state of an instance whose sprite is a skeleton sprite.
class CSkeletonInstance {
public:
    static CSkeletonInstance* Create(const CSprite* sprite);
    CSkeletonInstance* Clone() const;
    // The posed skeleton's box (left, top, right, bottom, rounded), when its bounding-box
    // attachments supply one. (Stand-in: never, so instances keep their sprite boxes.)
    bool GetBoundingBox(const SkeletonPose& pose, int32_t box[4]) const;
    // Whether a shape touches the posed skeleton's bounding-box attachments, or they touch the
    // other skeleton's or a posed sprite mask. (Stand-in: the box test the callers made decides.)
    bool CollidePoint(const SkeletonPose& pose, double px, double py) const;
    bool CollideRectangle(const SkeletonPose& pose, double x1, double y1, double x2, double y2) const;
    bool CollideEllipse(const SkeletonPose& pose, double x1, double y1, double x2, double y2) const;
    bool CollideLine(const SkeletonPose& pose, double x1, double y1, double x2, double y2) const;
    bool CollideInstance(const SkeletonPose& pose, const CSkeletonInstance& other, const SkeletonPose& otherPose) const;
    bool CollideSprite(const SkeletonPose& pose, const CSprite& other, const SpritePose& otherPose) const;
    // Seconds of the current animation.
    double AnimationDuration() const { return 0; }
};

void Particle_FreeAll();
void Particle_InitShapes();
void Particle_UpdateAll();
void Particle_Shutdown();
void ParticleSystem_AttachLayers();
void ParticleSystem_DetachLayers();
void Effect_Clear();

void Graphics_RegisterBuiltins();
void D3D_RegisterBuiltins();
void Particle_RegisterBuiltins();

// ---- what the drag-and-drop actions draw, replace and emit ----
// STAND-IN: nothing is drawn or replaced; particle systems, types and emitters are handed out as
// fresh indices (so the actions' slots fill as they will) and every setter does nothing.
// Colours are 0xBBGGRR.
void Sprite_DrawExt(int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                    int32_t colour, float alpha);
// A rectangle of a frame with corner colours top-left, top-right, bottom-right, bottom-left.
void Sprite_DrawGeneral(int32_t sprite, int32_t frame, float left, float top, float width, float height, float x,
                        float y, float xscale, float yscale, float angle, const uint32_t colours[4], float alpha);
// New frames or a new image from a script-level file name, keeping the resource's mask,
// transparency, smoothing and preload flags (and a sprite's origin).
bool Sprite_ReplaceKeepingFlags(int32_t sprite, const char* fileName, int32_t images);
// One of the built-in effects, drawn above or below the instances.
void Effect_Create(bool above, int32_t kind, float x, float y, int32_t size, int32_t colour);

int32_t Particle_SystemCreate();
void ParticleSystem_Reset(int32_t system);
void ParticleSystem_SetDepth(int32_t system, float depth);
void ParticleSystem_Destroy(int32_t system);
void ParticleSystem_ClearParticles(int32_t system);
int32_t Particle_TypeCreate();
void ParticleType_SetShape(int32_t type, int32_t shape);
void ParticleType_SetSprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool random);
void ParticleType_SetSize(int32_t type, float min, float max, float increment, float wiggle);
void ParticleType_SetColour2(int32_t type, int32_t colour1, int32_t colour2);
void ParticleType_SetColourMix(int32_t type, int32_t colour1, int32_t colour2);
void ParticleType_SetAlpha2(int32_t type, float alpha1, float alpha2);
void ParticleType_SetLife(int32_t type, int32_t min, int32_t max);
void ParticleType_SetSpeed(int32_t type, float min, float max, float increment, float wiggle);
void ParticleType_SetDirection(int32_t type, float min, float max, float increment, float wiggle);
void ParticleType_SetGravity(int32_t type, float amount, float direction);
void ParticleType_SetStep(int32_t type, int32_t number, int32_t stepType);
void ParticleType_SetDeath(int32_t type, int32_t number, int32_t deathType);
int32_t ParticleEmitter_Create(int32_t system);
void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                               int32_t shape, int32_t distribution);
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number);
void ParticleEmitter_SetStream(int32_t system, int32_t emitter, int32_t type, int32_t number);
