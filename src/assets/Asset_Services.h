// What the runner uses of sprites, backgrounds, fonts, particles and skeleton animation.
//
// Backgrounds, fonts, sprites and the graphics builtins are real (Background_Table.h,
// Font_Table.h, Sprite_Table.h, Function_Draw.h,
// included here for the runner).
// STAND-IN: the graphic-assets work brings skeletons. Until then the remaining operations do
// nothing. The assets work replaces this file and keeps these names.
#pragma once
#include <cstdint>

#include "assets/Background_Table.h"
#include "assets/Effect_Main.h"
#include "assets/Font_Table.h"
#include "assets/Function_D3D.h"
#include "assets/Function_Draw.h"
#include "assets/Particle_Main.h"
#include "assets/Sprite_Runtime.h"
#include "assets/Sprite_Table.h"

class CInstance;

// How a skeleton is posed for a test: its frame, position, scales and angle.
struct SkeletonPose {
    int32_t frame;
    float x, y, xscale, yscale, angle;
};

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

// Makes `sprite` a skeleton sprite from a ".json" file and the atlas beside it; false, leaving the
// sprite as it was, when they give no skeleton data. STAND-IN: never any.
bool Skeleton_LoadSpriteFiles(CSprite* sprite, const char* jsonPath);

