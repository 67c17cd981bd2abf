// What the compiled game needs of the runner beyond the call gate: the instances' variable slots,
// the variables of another object's instances, instances made, visited and destroyed, the end and
// restart of the game, and the drawing operations its routines call directly. The game sits beside
// the runner, not on it, so the program installs these before the game starts. Until then every
// operation answers as if there were no instance and draws nothing.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

class CInstance;

namespace game {

struct GameServices {
    // Own variable slot `slot` of the instance, readable and writable in place.
    ScriptValue* (*ownSlot)(CInstance* self, int32_t slot) = nullptr;
    int32_t (*instanceId)(CInstance* self) = nullptr;
    // The slot of the first live instance of the object; false, `out` untouched, when none lives.
    bool (*getObjectSlot)(int32_t object, int32_t slot, int32_t arrayIndex, ScriptValue& out) = nullptr;
    // Writes the slot of every live instance of the object.
    bool (*setObjectSlot)(int32_t object, int32_t slot, int32_t arrayIndex, ScriptValue& value) = nullptr;
    // An object index or an instance id with a live instance.
    bool (*instanceExists)(CInstance* self, CInstance* other, int32_t target) = nullptr;
    // The new instance's id (its create event has run), or -1.
    int32_t (*instanceCreate)(float x, float y, int32_t object) = nullptr;
    // Marks the instance destroyed; it leaves the room's lists after the stage.
    void (*instanceDestroy)(CInstance* instance) = nullptr;
    // A with-statement: `body` runs once for each live instance of the target, with self that
    // instance and other the instance that runs the statement.
    void (*withTarget)(CInstance* self, CInstance* other, int32_t target,
                       void (*body)(CInstance* self, CInstance* other)) = nullptr;
    // Requests only: the current frame still finishes.
    void (*gameEnd)() = nullptr;
    void (*gameRestart)() = nullptr;

    void (*drawSetFont)(int32_t font) = nullptr;
    // Horizontal 0 left, 1 centre, 2 right; vertical 0 top, 1 middle, 2 bottom.
    void (*drawSetHalign)(int32_t align) = nullptr;
    void (*drawSetValign)(int32_t align) = nullptr;
    void (*drawSetAlpha)(float alpha) = nullptr;
    // In the draw colour and alpha; filled unless `outline`.
    void (*drawRectangle)(float x1, float y1, float x2, float y2, bool outline) = nullptr;
    // The frame unscaled and unrotated. A frame below 0 is the calling instance's image_index
    // truncated towards zero.
    void (*drawSprite)(CInstance* self, int32_t sprite, int32_t frame, float x, float y) = nullptr;
    // The same frame rule; colour 0xBBGGRR, angle in degrees.
    void (*drawSpriteExt)(CInstance* self, int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale,
                          float angle, int32_t colour, float alpha) = nullptr;
};

void GameServices_Install(const GameServices& services);
const GameServices& GameServices_Get();
void GameServices_Reset();

}  // namespace game
