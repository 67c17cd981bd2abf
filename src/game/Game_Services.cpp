/*
 * Holds the one table of function pointers through which game code reaches the runner, with an
 * inert default behind each entry, so callers can use an entry without testing it for null.
 * Installing fills the table entry by entry, and resetting restores the defaults. The getter
 * returns a reference to the table itself, so a later install or reset shows through a reference
 * already held.
 */
#include "game/Game_Services.h"

namespace game {

namespace {

constexpr int32_t kNoone = -4;

// With no instances to hold them, variables land in one scratch cell that forgets its value.
ScriptValue* ScratchSlot(CInstance*, int32_t) {
    // Static, so the pointer outlives the call. Every instance and slot share this cell: asking
    // for a second slot wipes what was written through the first.
    static ScriptValue scratch;
    scratch.FreePayload();
    scratch = ScriptValue::OfKind(VALUE_UNDEFINED);
    return &scratch;
}
int32_t NoInstanceId(CInstance*) { return kNoone; }
// False tells the caller that nothing was read or written; the value argument is left alone.
bool NoObjectSlot(int32_t, int32_t, int32_t, ScriptValue&) { return false; }
bool NoInstance(CInstance*, CInstance*, int32_t) { return false; }
int32_t NoCreation(float, float, int32_t) { return -1; }
void NoDestruction(CInstance*) {}
void NoTargets(CInstance*, CInstance*, int32_t, void (*)(CInstance*, CInstance*)) {}
void NoRequest() {}
void NoSetting(int32_t) {}
void NoAlpha(float) {}
void NoRectangle(float, float, float, float, bool) {}
void NoSprite(CInstance*, int32_t, int32_t, float, float) {}
void NoSpriteExt(CInstance*, int32_t, int32_t, float, float, float, float, float, int32_t, float) {}

// Filled by position, so the order must follow the struct's fields. Neighbours with the same
// signature, such as the two object-slot entries, would compile even if swapped.
constexpr GameServices kDefaults{ScratchSlot, NoInstanceId, NoObjectSlot, NoObjectSlot, NoInstance,
                                 NoCreation,  NoDestruction, NoTargets,  NoRequest,    NoRequest,
                                 NoSetting,   NoSetting,     NoSetting,  NoAlpha,      NoRectangle,
                                 NoSprite,    NoSpriteExt};

GameServices g_services = kDefaults;

template <typename F>
void Take(F& member, F given, F fallback) {
    member = given ? given : fallback;
}

}  // namespace

// A null entry takes the default, not the function installed before: a second table holding only
// drawSprite turns the other sixteen inert again.
void GameServices_Install(const GameServices& s) {
    Take(g_services.ownSlot, s.ownSlot, kDefaults.ownSlot);
    Take(g_services.instanceId, s.instanceId, kDefaults.instanceId);
    Take(g_services.getObjectSlot, s.getObjectSlot, kDefaults.getObjectSlot);
    Take(g_services.setObjectSlot, s.setObjectSlot, kDefaults.setObjectSlot);
    Take(g_services.instanceExists, s.instanceExists, kDefaults.instanceExists);
    Take(g_services.instanceCreate, s.instanceCreate, kDefaults.instanceCreate);
    Take(g_services.instanceDestroy, s.instanceDestroy, kDefaults.instanceDestroy);
    Take(g_services.withTarget, s.withTarget, kDefaults.withTarget);
    Take(g_services.gameEnd, s.gameEnd, kDefaults.gameEnd);
    Take(g_services.gameRestart, s.gameRestart, kDefaults.gameRestart);
    Take(g_services.drawSetFont, s.drawSetFont, kDefaults.drawSetFont);
    Take(g_services.drawSetHalign, s.drawSetHalign, kDefaults.drawSetHalign);
    Take(g_services.drawSetValign, s.drawSetValign, kDefaults.drawSetValign);
    Take(g_services.drawSetAlpha, s.drawSetAlpha, kDefaults.drawSetAlpha);
    Take(g_services.drawRectangle, s.drawRectangle, kDefaults.drawRectangle);
    Take(g_services.drawSprite, s.drawSprite, kDefaults.drawSprite);
    Take(g_services.drawSpriteExt, s.drawSpriteExt, kDefaults.drawSpriteExt);
}

const GameServices& GameServices_Get() { return g_services; }

void GameServices_Reset() { g_services = kDefaults; }

}  // namespace game
