// The routines of the "Action.." family, shared by the files that read their arguments and the
// table that registers them; and the relative positions they read.
#pragma once
#include <cstdint>

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "instance/Instance_Core.h"
#include "instance/Object_Resource.h"

// ---- arguments ----

// A position read from arguments i and j: with the relative flag set, self's position is added
// and the sum kept in single precision.
struct ActionPoint {
    float x, y;
};
inline float Action_RelativeX(const CInstance* self, float x) {
    return g_ActionRelative && self ? float(double(self->x) + x) : x;
}
inline float Action_RelativeY(const CInstance* self, float y) {
    return g_ActionRelative && self ? float(double(self->y) + y) : y;
}
inline ActionPoint Action_Point(const CInstance* self, const ScriptValue* args, int32_t i, int32_t j) {
    return {Action_RelativeX(self, Arg_GetFloat(args, i)), Action_RelativeY(self, Arg_GetFloat(args, j))};
}
// A value that the relative flag adds to the current one. The flag is kept as a bool, so "set" and
// "holds exactly 1" are the same test.
inline float Action_RelativeValue(float current, float value) { return g_ActionRelative ? current + value : value; }

// Declares, and in the routine files defines, one routine of the family.
#define ACTION_ROUTINE(name) \
    void name(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args)

// ---- motion, instances, sprites, paths, rooms and timing (Function_ActionMove.cpp) ----
ACTION_ROUTINE(F_ActionNothing);
ACTION_ROUTINE(F_ActionSetSprite);
ACTION_ROUTINE(F_ActionSetRelative);
ACTION_ROUTINE(F_ActionMove);
ACTION_ROUTINE(F_ActionSetMotion);
ACTION_ROUTINE(F_ActionSetHSpeed);
ACTION_ROUTINE(F_ActionSetVSpeed);
ACTION_ROUTINE(F_ActionSetGravity);
ACTION_ROUTINE(F_ActionSetFriction);
ACTION_ROUTINE(F_ActionMovePoint);
ACTION_ROUTINE(F_ActionMoveTo);
ACTION_ROUTINE(F_ActionMoveStart);
ACTION_ROUTINE(F_ActionMoveRandom);
ACTION_ROUTINE(F_ActionSnap);
ACTION_ROUTINE(F_ActionWrap);
ACTION_ROUTINE(F_ActionReverseXDir);
ACTION_ROUTINE(F_ActionReverseYDir);
ACTION_ROUTINE(F_ActionMoveContact);
ACTION_ROUTINE(F_ActionBounce);
ACTION_ROUTINE(F_ActionPath);
ACTION_ROUTINE(F_ActionPathEnd);
ACTION_ROUTINE(F_ActionPathPosition);
ACTION_ROUTINE(F_ActionPathSpeed);
ACTION_ROUTINE(F_ActionLinearStep);
ACTION_ROUTINE(F_ActionPotentialStep);
ACTION_ROUTINE(F_ActionKillObject);
ACTION_ROUTINE(F_ActionCreateObject);
ACTION_ROUTINE(F_ActionCreateObjectMotion);
ACTION_ROUTINE(F_ActionCreateObjectRandom);
ACTION_ROUTINE(F_ActionChangeObject);
ACTION_ROUTINE(F_ActionKillPosition);
ACTION_ROUTINE(F_ActionSpriteSet);
ACTION_ROUTINE(F_ActionSpriteTransform);
ACTION_ROUTINE(F_ActionSpriteColour);
ACTION_ROUTINE(F_ActionAnotherRoom);
ACTION_ROUTINE(F_ActionCurrentRoom);
ACTION_ROUTINE(F_ActionPreviousRoom);
ACTION_ROUTINE(F_ActionNextRoom);
ACTION_ROUTINE(F_ActionIfPreviousRoom);
ACTION_ROUTINE(F_ActionIfNextRoom);
ACTION_ROUTINE(F_ActionSetAlarm);
ACTION_ROUTINE(F_ActionSleep);
ACTION_ROUTINE(F_ActionSetTimeline);
ACTION_ROUTINE(F_ActionSetTimelinePosition);
ACTION_ROUTINE(F_ActionSetTimelineSpeed);
ACTION_ROUTINE(F_ActionTimelineSet);
ACTION_ROUTINE(F_ActionTimelineStart);
ACTION_ROUTINE(F_ActionTimelinePause);
ACTION_ROUTINE(F_ActionTimelineStop);

// ---- questions, game, scripts, score, lives, health, sound and resources (Function_ActionGame.cpp) ----
ACTION_ROUTINE(F_ActionSound);
ACTION_ROUTINE(F_ActionEndSound);
ACTION_ROUTINE(F_ActionIfSound);
ACTION_ROUTINE(F_ActionMessage);
ACTION_ROUTINE(F_ActionShowInfo);
ACTION_ROUTINE(F_ActionShowVideo);
ACTION_ROUTINE(F_ActionEndGame);
ACTION_ROUTINE(F_ActionRestartGame);
ACTION_ROUTINE(F_ActionSaveGame);
ACTION_ROUTINE(F_ActionLoadGame);
ACTION_ROUTINE(F_ActionReplaceSprite);
ACTION_ROUTINE(F_ActionReplaceSound);
ACTION_ROUTINE(F_ActionReplaceBackground);
ACTION_ROUTINE(F_ActionIfEmpty);
ACTION_ROUTINE(F_ActionIfCollision);
ACTION_ROUTINE(F_ActionIf);
ACTION_ROUTINE(F_ActionIfNumber);
ACTION_ROUTINE(F_ActionIfObject);
ACTION_ROUTINE(F_ActionIfQuestion);
ACTION_ROUTINE(F_ActionIfDice);
ACTION_ROUTINE(F_ActionIfMouse);
ACTION_ROUTINE(F_ActionIfAligned);
ACTION_ROUTINE(F_ActionExecuteScript);
ACTION_ROUTINE(F_ActionInherited);
ACTION_ROUTINE(F_ActionIfVariable);
ACTION_ROUTINE(F_ActionSetScore);
ACTION_ROUTINE(F_ActionIfScore);
ACTION_ROUTINE(F_ActionSetLife);
ACTION_ROUTINE(F_ActionIfLife);
ACTION_ROUTINE(F_ActionSetHealth);
ACTION_ROUTINE(F_ActionIfHealth);
ACTION_ROUTINE(F_ActionSetCaption);
ACTION_ROUTINE(F_ActionHighscoreClear);

// ---- drawing, particles, CD audio, cursor, web page, screen (Function_ActionDraw.cpp) ----
ACTION_ROUTINE(F_ActionDrawVariable);
ACTION_ROUTINE(F_ActionDrawScore);
ACTION_ROUTINE(F_ActionHighscoreShow);
ACTION_ROUTINE(F_ActionDrawLife);
ACTION_ROUTINE(F_ActionDrawLifeImages);
ACTION_ROUTINE(F_ActionDrawHealth);
ACTION_ROUTINE(F_ActionPartSystCreate);
ACTION_ROUTINE(F_ActionPartSystDestroy);
ACTION_ROUTINE(F_ActionPartSystClear);
ACTION_ROUTINE(F_ActionPartTypeCreateOld);
ACTION_ROUTINE(F_ActionPartTypeCreate);
ACTION_ROUTINE(F_ActionPartTypeColour);
ACTION_ROUTINE(F_ActionPartTypeLife);
ACTION_ROUTINE(F_ActionPartTypeSpeed);
ACTION_ROUTINE(F_ActionPartTypeGravity);
ACTION_ROUTINE(F_ActionPartTypeSecondary);
ACTION_ROUTINE(F_ActionPartEmitCreate);
ACTION_ROUTINE(F_ActionPartEmitDestroy);
ACTION_ROUTINE(F_ActionPartEmitBurst);
ACTION_ROUTINE(F_ActionPartEmitStream);
ACTION_ROUTINE(F_ActionCdPlay);
ACTION_ROUTINE(F_ActionCdStop);
ACTION_ROUTINE(F_ActionCdPause);
ACTION_ROUTINE(F_ActionCdResume);
ACTION_ROUTINE(F_ActionCdPresent);
ACTION_ROUTINE(F_ActionCdPlaying);
ACTION_ROUTINE(F_ActionSetCursor);
ACTION_ROUTINE(F_ActionWebpage);
ACTION_ROUTINE(F_ActionDrawSprite);
ACTION_ROUTINE(F_ActionDrawBackground);
ACTION_ROUTINE(F_ActionDrawText);
ACTION_ROUTINE(F_ActionDrawTextTransformed);
ACTION_ROUTINE(F_ActionDrawRectangle);
ACTION_ROUTINE(F_ActionDrawGradientHor);
ACTION_ROUTINE(F_ActionDrawGradientVert);
ACTION_ROUTINE(F_ActionDrawEllipse);
ACTION_ROUTINE(F_ActionDrawEllipseGradient);
ACTION_ROUTINE(F_ActionDrawLine);
ACTION_ROUTINE(F_ActionDrawArrow);
ACTION_ROUTINE(F_ActionColour);
ACTION_ROUTINE(F_ActionFont);
ACTION_ROUTINE(F_ActionFullscreen);
ACTION_ROUTINE(F_ActionSnapshot);
ACTION_ROUTINE(F_ActionEffect);

