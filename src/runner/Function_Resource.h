// The resource family: the builtins that query and change sprites, backgrounds, sounds, fonts,
// scripts, paths, time lines, objects and rooms, and the two asset lookups by name.
#pragma once
#include <cstdint>

// Registers the family in its order. Newer-format images get room_get_camera and lose
// object_get_depth and object_set_depth.
void Resource_RegisterFunctions();

// The asset lookups' work: asset_get_type's kind number of the first resource of that name
// (objects, sprites, sounds, backgrounds, paths, fonts, time lines, scripts, rooms, shaders, in that
// order; -1 when none).
int32_t Resource_AssetType(const char* name);
