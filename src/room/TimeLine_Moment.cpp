/*
 * Runs a time line moment's event or, when it has none, its script, with the global event context
 * describing that moment while it runs.
 */
#include "room/TimeLine_Moment.h"

#include "core/Event_Context.h"
#include "core/Run_State.h"
#include "core/Script_Table.h"
#include "instance/Object_Resource.h"
#include "room/Room_TimeLine.h"

void Timeline_PerformMoment(CInstance* self, CInstance* other, int32_t timeline, int32_t moment) {
    const CTimeLine* data = TimeLine_Data(timeline);
    if (New_Room != NEW_ROOM_NONE || !data) return;
    const TimeLineMoment* entry = data->GetMoment(moment);
    if (!entry) return;
    // Each call keeps its own copy, so a moment run from inside another event gives that event its
    // context back on return.
    const EventContext saved = g_EventContext;
    g_EventContext.objectIndex = timeline;
    g_EventContext.type = EVENT_TYPE_TIMELINE;
    g_EventContext.number = entry->time;
    if (entry->event) {
        entry->event->Execute(self, other);
    } else {
        ScriptValue result;
        Script_Perform(entry->script, self, other, 0, result, nullptr);
        result.FreePayload();
    }
    g_EventContext = saved;
}
