// The walk that tells the current room's instances their sprite changed shape: installed into
// the sprite table, which sits below the instances.
#pragma once

void Sprite_InstallInstanceMarker();
