// The game's compiled routines, in the order of its function table: the six scripts (script i
// runs code index i), then the events of obj_intro, obj_main, obj_constant and obj_end. Each is
// named "vsl_Script_" and the script's name, or "vsl_Object_", the object, the event kind and its
// number; the same text names its stack-trace frame.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

class CInstance;

#define GAME_SCRIPT(name) \
    ScriptValue& vsl_Script_##name(CInstance* self, CInstance* other, ScriptValue& result, int32_t argc, ScriptValue** argv);
#define GAME_EVENT(name) void vsl_Object_##name(CInstance* self, CInstance* other);

// SCRIPT(name) for a script, EVENT(object_Kind_number) for an event, in code-index order.
#define GAME_ROUTINES(SCRIPT, EVENT)                                                                              \
    SCRIPT(scr_roulettestring) SCRIPT(scr_execstring) SCRIPT(draw_text_glow) SCRIPT(audio_play) SCRIPT(scr_timer) \
    SCRIPT(scr_dialogue)                                                                                          \
    EVENT(obj_intro_Create_0) EVENT(obj_intro_Alarm_3) EVENT(obj_intro_Alarm_2) EVENT(obj_intro_Alarm_1)          \
    EVENT(obj_intro_Alarm_0) EVENT(obj_intro_Step_0) EVENT(obj_intro_Other_10) EVENT(obj_intro_Draw_0)            \
    EVENT(obj_intro_KeyPress_1)                                                                                   \
    EVENT(obj_main_Create_0) EVENT(obj_main_Alarm_2) EVENT(obj_main_Alarm_1) EVENT(obj_main_Alarm_0)              \
    EVENT(obj_main_Step_0) EVENT(obj_main_Other_10) EVENT(obj_main_Draw_64) EVENT(obj_main_KeyPress_46)           \
    EVENT(obj_main_KeyPress_32) EVENT(obj_main_KeyPress_27)                                                       \
    EVENT(obj_constant_Create_0) EVENT(obj_constant_Step_0) EVENT(obj_constant_Other_2)                           \
    EVENT(obj_end_Create_0) EVENT(obj_end_Alarm_1) EVENT(obj_end_Alarm_0) EVENT(obj_end_Step_0)                   \
    EVENT(obj_end_Draw_0) EVENT(obj_end_KeyPress_32) EVENT(obj_end_KeyPress_27)

GAME_ROUTINES(GAME_SCRIPT, GAME_EVENT)

#undef GAME_SCRIPT
#undef GAME_EVENT
