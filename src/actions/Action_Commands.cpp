/*
 * Carries out drag-and-drop actions by changing instances and the runner's globals. The movement
 * functions work on the instance they are given, while the two creating functions first check that
 * the object exists and then make the instance in a room. Score, lives and health go through the
 * setter of the built-in variable instead of being stored directly. Captions are strings owned by
 * g_RunnerGlobals, replaced one at a time. Both text functions start from the same conversion, and
 * the display form adds the line breaks.
 */
#include "actions/Action_Commands.h"

#include <cstring>

#include "actions/Action_Rules.h"
#include "assets/Asset_Services.h"
#include "core/Error_Runtime.h"
#include "core/Game_Globals.h"
#include "core/Random_Well512.h"
#include "core/Run_State.h"
#include "core/Text_Support.h"
#include "core/Value_Ops.h"
#include "core/Variable_BuiltIn.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Object_Resource.h"
#include "room/Command_Instance.h"
#include "room/Room_Run.h"

namespace {

constexpr char kMarked = '1';

// The scaled sprite size the wrap shifts by; 0 without a sprite.
float SpriteExtent(const CInstance* self, bool horizontal) {
    const CSprite* sprite = Sprite_Get(self->sprite_index);
    if (!sprite) return 0;
    return horizontal ? float(sprite->m_width) * self->image_xscale : float(sprite->m_height) * self->image_yscale;
}

// Across one room side, in the direction of motion only.
float WrapAlong(float position, float motion, float side, float extent) {
    // Nothing wraps without motion, and an instance just moved across is not sent back, since its
    // motion points away from the side it left. With side 640 and extent 32, position -5 moving
    // left gives 640 - 5 + 32 = 667, and position 650 moving right gives 650 - 640 - 32 = -22.
    if (motion < 0 && position < 0) return side + position + extent;
    if (motion > 0 && position >= side) return position - side - extent;
    return position;
}

// Writes a builtin variable through its own setter.
void SetVariable(const char* name, double value) {
    const BuiltinVariable* entry = Variable_BuiltIn_Entry(Variable_BuiltIn_Find(name));
    // An unknown name, or a variable without a setter, is left alone without a report.
    if (!entry || !entry->setter) return;
    ScriptValue v = ScriptValue::FromReal(value);
    entry->setter(nullptr, ARRAY_INDEX_NONE, &v);
}

// A caption is the value's text; the caption it replaces is released.
void SetCaption(ScriptString*& caption, const ScriptValue& value) {
    // The new string is made before the old one is released, because the value may refer to the
    // very string the caption holds.
    ScriptString* text = ScriptString::Create(Action_PlainText(value).c_str());
    ScriptString_Release(caption);
    caption = text;
}

}  // namespace

bool Action_MovePattern(CInstance* self, const char* pattern, float speed) {
    if (!pattern || std::strlen(pattern) != size_t(ACTION_MOVE_CELLS)) return false;
    // The loop below draws until it meets a marked cell, so a pattern without one has to leave
    // here or the loop would never end.
    if (!std::strchr(pattern, kMarked)) return true;
    self->SetSpeed(speed);
    int32_t cell = 0;
    // An unmarked cell causes a fresh draw instead of a step to the next mark, so no marked cell
    // gains from its neighbours: in "100000001" cells 0 and 8 are equally likely.
    do {
        cell = int32_t(Random_Int(ACTION_MOVE_CELLS));
    } while (pattern[cell] != kMarked);
    if (cell == ACTION_MOVE_STOP_CELL) {
        self->SetDirection(0);
        self->SetSpeed(0);
    } else {
        self->SetDirection(Action_CellDirection(cell));
    }
    return true;
}

void Command_MoveWrapAction(CInstance* self, bool horizontal, bool vertical) {
    const float width = Room_Current() ? float(Room_Current()->width) : 0;
    const float height = Room_Current() ? float(Room_Current()->height) : 0;
    const float x = horizontal ? WrapAlong(self->x, self->hspeed, width, SpriteExtent(self, true)) : self->x;
    const float y = vertical ? WrapAlong(self->y, self->vspeed, height, SpriteExtent(self, false)) : self->y;
    // Both axes are worked out from the old position and written once; an axis that was not asked
    // for keeps its value.
    self->SetPosition(x, y);
}

CInstance* Action_CreateObjectMoving(int32_t object, float x, float y, float speed, float direction) {
    if (!Object_Exists(object)) {
        Error_ReportRuntime(Command_ErrorText("Creating instance for non-existing object: ", object), false);
        return nullptr;
    }
    // Having no current room gives null without a report, unlike a missing object.
    if (!Room_Current()) return nullptr;
    CInstance* instance = Room_Current()->CreateInstance(x, y, object);
    instance->SetSpeed(speed);
    instance->SetDirection(direction);
    // The create event can already read the motion set above, and may replace it.
    Event_Perform(instance, instance, ev_create, 0);
    instance->create_performed = true;
    return instance;
}

CInstance* Action_CreateObjectRandom(const int32_t (&objects)[4], float x, float y) {
    bool any = false;
    for (int32_t object : objects) any = any || Object_Exists(object);
    // Guarantees that the drawing loop below can end.
    if (!any) return nullptr;
    int32_t object = -1;
    // Missing objects are drawn again, and a repeated object counts once per place: {5, 5, 7, 9}
    // with 9 missing gives 5 two times in three.
    do {
        object = objects[Random_Int(4)];
    } while (!Object_Exists(object));
    return Command_InstanceCreate(object, x, y);
}

void Action_SetScore(double value) { SetVariable("score", value); }
void Action_SetLives(double value) { SetVariable("lives", value); }
void Action_SetHealth(double value) { SetVariable("health", value); }

void Action_SetCaptions(bool showScore, const ScriptValue& scoreCaption, bool showLives,
                        const ScriptValue& livesCaption, bool showHealth, const ScriptValue& healthCaption) {
    RunnerGlobals& g = g_RunnerGlobals;
    g.showScore = showScore;
    // Set even when showScore is false, so that hiding the score counts as the game's choice too.
    g.showScoreSet = true;
    g.showLives = showLives;
    g.showHealth = showHealth;
    SetCaption(g.captionScore, scoreCaption);
    SetCaption(g.captionLives, livesCaption);
    SetCaption(g.captionHealth, healthCaption);
}

std::string Action_PlainText(const ScriptValue& value) {
    std::string text;
    ScriptValue_AppendText(text, value);
    return text;
}

std::string Action_DisplayText(const ScriptValue& value) {
    std::string text = Action_PlainText(value);
    Text_HashToNewline(text.data());
    // The conversion works in place and can shorten the text, as when "\#" becomes "#", so the
    // result is rebuilt up to the terminator instead of keeping the old length.
    return std::string(text.c_str());
}
