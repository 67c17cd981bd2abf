#include "room/TimeLine_Moment.h"

#include "core/Event_Context.h"
#include "core/Run_State.h"
#include "core/Script_Table.h"
#include "instance/Object_Resource.h"
#include "room/Room_Services.h"

void Timeline_PerformMoment(CInstance* self, CInstance* other, int32_t timeline, int32_t moment) {
    const CTimeLine* data = TimeLine_Data(timeline);
    if (New_Room != NEW_ROOM_NONE || !data) return;
    const uintptr_t entry = data->GetEvent(moment);
    if (entry == 0) return;
    const EventContext saved = g_EventContext;
    g_EventContext.objectIndex = timeline;
    g_EventContext.type = EVENT_TYPE_TIMELINE;
    g_EventContext.number = data->GetTime(moment);
    if (entry & 1) {
        ScriptValue result;
        Script_Perform(int32_t(entry >> 1), self, other, 0, result, nullptr);
        result.FreePayload();
    } else {
        reinterpret_cast<CEvent*>(entry)->Execute(self, other);
    }
    g_EventContext = saved;
}
