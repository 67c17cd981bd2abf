// The particle module's hooks into the current room: each particle system's element on a dynamic
// layer at its depth (the layer format), and the room's speed for the effects.
#pragma once

// Installs them (start-up, beside the room's other hooks).
void Layer_InstallParticleHooks();
