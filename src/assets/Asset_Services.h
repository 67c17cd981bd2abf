// What the runner uses of sprites, backgrounds, fonts, particles and skeleton animation.
//
// Backgrounds, fonts, sprites, skeletons and the graphics builtins are real (Background_Table.h,
// Font_Table.h, Sprite_Table.h, Skeleton_Instance.h, Skeleton_Sprite.h, Function_Draw.h,
// included here for the runner).
// STAND-IN: the graphic-assets work brings particle systems. Until then the remaining operations
// do nothing. The assets work replaces this file and keeps these names.
#pragma once
#include <cstdint>

#include "assets/Background_Table.h"
#include "assets/Font_Table.h"
#include "assets/Function_D3D.h"
#include "assets/Function_Draw.h"
#include "assets/Particle_Main.h"
#include "assets/Skeleton_Instance.h"
#include "assets/Skeleton_Sprite.h"
#include "assets/Sprite_Table.h"

void Particle_InitShapes();
void ParticleSystem_AttachLayers();
void ParticleSystem_DetachLayers();
void Effect_Clear();
// A system's particles drawn at its layer's depth (a particle-system layer element).
void ParticleSystem_Draw(int32_t system);

void Particle_RegisterBuiltins();

// ---- what the drag-and-drop actions draw, replace and emit ----
// STAND-IN: nothing is drawn or replaced (particle types, systems and emitters: Particle_Main.h).
// Colours are 0xBBGGRR.
// New frames or a new image from a script-level file name, keeping the resource's mask,
// transparency, smoothing and preload flags (and a sprite's origin).
bool Sprite_ReplaceKeepingFlags(int32_t sprite, const char* fileName, int32_t images);
// One of the built-in effects, drawn above or below the instances.
void Effect_Create(bool above, int32_t kind, float x, float y, int32_t size, int32_t colour);

