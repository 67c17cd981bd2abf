/*
 * Gives the remote debugger read access to rooms and time lines through one set of callbacks: a
 * count and a lend function for each kind, plus the lookup of instance code names. A lend function
 * fills the view its caller passes in and leaves it untouched when the index has no resource.
 */
#include "runner/Runner_DebugStructure.h"

#include "core/Code_Support.h"
#include "net/Debug_Structure.h"
#include "room/Room_Run.h"
#include "room/Room_Table.h"
#include "room/Room_TimeLine.h"
#include "vm/VM_Lines.h"

namespace {

// The room resource, not a run-time copy: its records are what the room creates on entry.
void LendRoom(int32_t index, DebugRoomView& view) {
    const CRoom* room = Room_Data(index);
    if (!room) return;
    view.name = Room_Name(index);
    view.creationCode = room->creationCode;
    for (const RoomInstanceRecord& record : room->instanceRecords)
        view.instances.push_back({Code_Main_GetCode(record.creationCode), record.id});
}

void LendTimeline(int32_t index, DebugTimelineView& view) {
    const CTimeLine* timeline = TimeLine_Data(index);
    if (!timeline) return;
    view.name = TimeLine_Name(index);
    for (int32_t k = 0; k < timeline->GetCount(); ++k) {
        const TimeLineMoment* moment = timeline->GetMoment(k);
        // A moment without an event still gets an entry, with null code.
        view.moments.push_back({moment->time, moment->event ? moment->event->m_pCode : nullptr, moment->script});
    }
}

}  // namespace

void Runner_InstallDebugStructure() {
    Debug_InstallStructureSource({Room_Number, LendRoom, TimeLine_Number, LendTimeline, VM_InstanceCodeName});
}
