// The graphics builtin family (its registration) and what its drawing builtins need from the
// layers above: the calling instance's sprite and pose, and the current room's size. Room drawing
// installs these at start-up; until then a builtin sees no instance and a room of size 0 x 0.
#pragma once
#include <cstdint>
#include <vector>

#include "core/Value_Script.h"

class CInstance;

// What an instance shows: its sprite, frame and how it is placed. Colours 0xBBGGRR, angle degrees.
struct DrawInstancePose {
    int32_t sprite = -1;
    double imageIndex = 0;
    float x = 0, y = 0;
    float xscale = 1, yscale = 1, angle = 0;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1;
};

struct DrawHooks {
    // False when there is no instance.
    bool (*instancePose)(CInstance* self, DrawInstancePose& pose) = nullptr;
    void (*roomSize)(float& width, float& height) = nullptr;
    // The view being drawn (view_current).
    int32_t (*currentView)() = nullptr;
};
void Draw_InstallHooks(const DrawHooks& hooks);
const DrawHooks& Draw_Hooks();

// Makes the result a new array of one row holding the values as reals.
void Graphics_ReturnRealArray(ScriptValue& result, const std::vector<double>& values);

// Registers the 290 builtins of the family in their order.
void Graphics_RegisterBuiltins();

// The vector-sprite antialiasing switch and level that draw_enable_swf_aa and
// draw_set_swf_aa_level set.
bool Draw_VectorAntialiasing();
float Draw_VectorAntialiasingLevel();
// The switches back to their start (off, level 1).
void Draw_ResetSwitches();
