// What the drag-and-drop actions do to instances and the game's globals beyond the runner's own
// commands: the move pattern, wrapping in the direction of motion, creating instances with a
// motion, and setting score, lives and health with their events.
#pragma once
#include <cstdint>
#include <string>

class CInstance;
struct ScriptValue;

// The nine-character pattern of action_move ('1' marks a cell that may be drawn). False, doing
// nothing, when the pattern is not exactly nine characters; a pattern without '1' changes nothing.
// Otherwise the speed is set and a random marked cell gives the direction (the centre stops).
bool Action_MovePattern(CInstance* self, const char* pattern, float speed);

// Wraps only in the direction of motion: a left-moving instance past the left edge reappears at
// the right, and so on, shifted by the sprite's scaled size.
void Command_MoveWrapAction(CInstance* self, bool horizontal, bool vertical);

// A new instance of the object in the current room, with its speed and then its direction set
// before its create event. Null (after the non-fatal report) for a missing object.
CInstance* Action_CreateObjectMoving(int32_t object, float x, float y, float speed, float direction);
// One of four objects, drawn at random among those that exist; null when none exists.
CInstance* Action_CreateObjectRandom(const int32_t (&objects)[4], float x, float y);

// score, lives and health written as scripts write them, so that the no-more-lives and
// no-more-health events follow the same rule.
void Action_SetScore(double value);
void Action_SetLives(double value);
void Action_SetHealth(double value);
// The three show flags (show_score marked as set by the game) and the three captions.
void Action_SetCaptions(bool showScore, const ScriptValue& scoreCaption, bool showLives,
                        const ScriptValue& livesCaption, bool showHealth, const ScriptValue& healthCaption);

// The value's text as it is shown: '#' becomes a line break, "\#" a plain '#'.
std::string Action_DisplayText(const ScriptValue& value);
// The value's text unchanged.
std::string Action_PlainText(const ScriptValue& value);
