// The events of the title screen, the typing round and the result screen, whose behaviour is not
// written yet: each is in its place in the function table and links its frame, and does nothing
// else.
#include "game/Game_Code.h"
#include "game/Game_Routines.h"

#define GAME_PENDING_EVENT(name) \
    void vsl_Object_##name(CInstance*, CInstance*) { game::Frame frame("vsl_Object_" #name); }

GAME_PENDING_EVENT(obj_intro_Create_0)
GAME_PENDING_EVENT(obj_intro_Alarm_3)
GAME_PENDING_EVENT(obj_intro_Alarm_2)
GAME_PENDING_EVENT(obj_intro_Alarm_1)
GAME_PENDING_EVENT(obj_intro_Alarm_0)
GAME_PENDING_EVENT(obj_intro_Step_0)
GAME_PENDING_EVENT(obj_intro_Other_10)
GAME_PENDING_EVENT(obj_intro_Draw_0)
GAME_PENDING_EVENT(obj_intro_KeyPress_1)
GAME_PENDING_EVENT(obj_main_Create_0)
GAME_PENDING_EVENT(obj_main_Alarm_2)
GAME_PENDING_EVENT(obj_main_Alarm_1)
GAME_PENDING_EVENT(obj_main_Alarm_0)
GAME_PENDING_EVENT(obj_main_Step_0)
GAME_PENDING_EVENT(obj_main_Other_10)
GAME_PENDING_EVENT(obj_main_Draw_64)
GAME_PENDING_EVENT(obj_main_KeyPress_46)
GAME_PENDING_EVENT(obj_main_KeyPress_32)
GAME_PENDING_EVENT(obj_main_KeyPress_27)
GAME_PENDING_EVENT(obj_end_Create_0)
GAME_PENDING_EVENT(obj_end_Alarm_1)
GAME_PENDING_EVENT(obj_end_Alarm_0)
GAME_PENDING_EVENT(obj_end_Step_0)
GAME_PENDING_EVENT(obj_end_Draw_0)
GAME_PENDING_EVENT(obj_end_KeyPress_32)
GAME_PENDING_EVENT(obj_end_KeyPress_27)
