// The skeleton builtins of the graphics family (registered with it, Function_DrawRegister.cpp).
#pragma once
#include <cstdint>

#include "core/Code_Builtins.h"

// Declares the skeleton routines from one shared signature, so that a registration table elsewhere
// can take their addresses. The definitions are written with DRAW_ROUTINE, and its parameter list
// must agree with this one: a difference would make a separate overload and leave the declared
// function undefined at link time.
#define SKELETON_DECLARE(name) \
    void name(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args)

SKELETON_DECLARE(F_SkeletonAnimationSet);
SKELETON_DECLARE(F_SkeletonAnimationGet);
SKELETON_DECLARE(F_SkeletonAnimationGetDuration);
SKELETON_DECLARE(F_SkeletonAnimationClear);
SKELETON_DECLARE(F_SkeletonAnimationMix);
SKELETON_DECLARE(F_SkeletonAnimationSetExt);
SKELETON_DECLARE(F_SkeletonSkinSet);
SKELETON_DECLARE(F_SkeletonSkinGet);
SKELETON_DECLARE(F_SkeletonAttachmentSet);
SKELETON_DECLARE(F_SkeletonAttachmentGet);
SKELETON_DECLARE(F_SkeletonAttachmentCreate);
SKELETON_DECLARE(F_SkeletonCollisionDrawSet);
SKELETON_DECLARE(F_SkeletonBoneDataGet);
SKELETON_DECLARE(F_SkeletonBoneDataSet);
SKELETON_DECLARE(F_SkeletonBoneStateGet);
SKELETON_DECLARE(F_SkeletonBoneStateSet);
SKELETON_DECLARE(F_DrawSkeleton);
SKELETON_DECLARE(F_DrawSkeletonTime);
SKELETON_DECLARE(F_DrawSkeletonCollision);
SKELETON_DECLARE(F_SkeletonAnimationList);
SKELETON_DECLARE(F_SkeletonSkinList);
// Its error report says skeleton_slot_map, so look for that script name when tracing one.
SKELETON_DECLARE(F_SkeletonSlotData);

#undef SKELETON_DECLARE
