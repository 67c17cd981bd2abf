// What the runner uses of sprites, backgrounds, fonts, particles and skeleton animation.
//
// Backgrounds, fonts, sprites, skeletons and the graphics builtins are real (Background_Table.h,
// Font_Table.h, Sprite_Table.h, Skeleton_Instance.h, Skeleton_Sprite.h, Function_Draw.h,
// included here for the runner).
#pragma once
#include <cstdint>

#include "assets/Background_Table.h"
#include "assets/Effect_Main.h"
#include "assets/Font_Table.h"
#include "assets/Function_D3D.h"
#include "assets/Function_Draw.h"
#include "assets/Particle_Main.h"
#include "assets/Skeleton_Instance.h"
#include "assets/Skeleton_Sprite.h"
#include "assets/Sprite_Runtime.h"
#include "assets/Sprite_Table.h"

