// Timelines: moments, each a step number and what to run when an instance's timeline position
// passes it: an event the timeline owns (from the data image), or a script added at run time.
// The moments stay in ascending order of step with no two at one step.
//
// The list keeps timelines by index; deleting one empties its slot and every new timeline takes a
// new slot at the end, so an instance's timeline_index never comes to name another timeline.
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "instance/Object_Resource.h"

class ImageReader;

// What a moment runs: its event (owned), or the script of that index when there is no event.
struct TimeLineMoment {
    int32_t time = 0;
    std::unique_ptr<CEvent> event;
    int32_t script = -1;
};

class CTimeLine {
public:
    CTimeLine();
    ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    // A "TMLN" record: the moments with their events, whose records lie inside `chunk`. A
    // damaged record records a fault on the reader and leaves no moments.
    void Load(ImageReader& record, const ImageReader& chunk);

    int32_t GetCount() const { return int32_t(m_moments.size()); }
    // 0 outside 0..count-1.
    int32_t GetTime(int32_t k) const;
    // Null outside 0..count-1.
    const TimeLineMoment* GetMoment(int32_t k) const;
    // The moment at exactly step t; -1 when none.
    int32_t FindTime(int32_t t) const;
    // The first moment at or after t (the count when none).
    int32_t FindFirstAtOrAfter(double t) const;
    // The last moment at or before t (-1 when none).
    int32_t FindLastAtOrBefore(double t) const;
    // A moment running the script at step t, in order; a step that already has a moment keeps it.
    void InsertMoment(int32_t t, int32_t script);
    // Removes the moment at exactly step t, and its event.
    void DeleteMoment(int32_t t);
    void Clear();
    // Readies every moment's event, naming the timeline and step in the error context.
    void Prepare(int32_t index) const;

private:
    std::vector<TimeLineMoment> m_moments;
};

// Registers the "TMLN" chunk's reader; the list is emptied before the chunks are read.
void TimeLine_RegisterChunkReader();
// "TMLN": u32 count, u32 record offsets (0 leaves a slot empty); each record a name reference, a
// moment count and per moment its step (i32) and event record offset (0 for none). Every count
// and offset is checked against the chunk; a damaged chunk fails the load.
void TimeLine_Load(ImageReader& body);
// Empties the list.
void TimeLine_Init();
void TimeLine_FreeAll();

int32_t TimeLine_Number();
bool TimeLine_Exists(int32_t index);
CTimeLine* TimeLine_Data(int32_t index);  // null when out of range or empty
const char* TimeLine_Name(int32_t index);  // "<undefined>" when not present
// The lowest present index of exactly that name; -1 when none.
int32_t TimeLine_Find(const char* name);
// A new slot at the end with an empty timeline named "__newtimeline<index>"; the index.
int32_t TimeLine_Add();
// Empties a present slot; false when not present.
bool TimeLine_Delete(int32_t index);
// Start-up: prepares every present timeline's events. Always succeeds.
bool TimeLine_PrepareAll();
