// STAND-IN for particles and skeletons; see the header.
#include "assets/Asset_Services.h"

CSkeletonInstance* CSkeletonInstance::Create(const CSprite*) { return new CSkeletonInstance(); }
CSkeletonInstance* CSkeletonInstance::Clone() const { return new CSkeletonInstance(*this); }
bool CSkeletonInstance::GetBoundingBox(const SkeletonPose&, int32_t*) const { return false; }
bool CSkeletonInstance::CollidePoint(const SkeletonPose&, double, double) const { return true; }
bool CSkeletonInstance::CollideRectangle(const SkeletonPose&, double, double, double, double) const { return true; }
bool CSkeletonInstance::CollideEllipse(const SkeletonPose&, double, double, double, double) const { return true; }
bool CSkeletonInstance::CollideLine(const SkeletonPose&, double, double, double, double) const { return true; }
bool CSkeletonInstance::CollideInstance(const SkeletonPose&, const CSkeletonInstance&, const SkeletonPose&) const {
    return true;
}
bool CSkeletonInstance::CollideSprite(const SkeletonPose&, const CSprite&, const SpritePose&) const { return true; }

bool Skeleton_LoadSpriteFiles(CSprite*, const char*) { return false; }

