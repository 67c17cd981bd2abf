// The timeline object, the timeline list and the "TMLN" chunk reader.
#include "room/Room_TimeLine.h"

#include <algorithm>

#include "core/Event_Context.h"
#include "image/Image_Data.h"
#include "image/Image_Reader.h"
#include "room/Room_ResourceList.h"

namespace {

// The name reference and the moment count, 4 bytes each.
constexpr uint32_t kRecordHeaderBytes = 8;
constexpr uint32_t kMomentBytes = 8;
constexpr uint32_t kEventHeaderBytes = 8;
constexpr uint32_t kActionCodeEnd = 36;  // an action record up to its code index

constexpr const char* kNewName = "__newtimeline";

ResourceList<CTimeLine> g_timelines;

// An event record inside the body, with its first action's code index inside it too.
std::unique_ptr<CEvent> ReadEvent(const ImageReader& body, uint32_t at) {
    // Offset 0 still yields an event object, only an empty one, so moments from the image have an
    // event and those from InsertMoment have none.
    auto event = std::make_unique<CEvent>();
    if (at == 0) return event;
    ImageReader record = ResourceList_ViewToEnd(body, at, "TMLN event");
    if (!record.Fits(1, kEventHeaderBytes, "TMLN event")) return event;
    // The action count lies 4 bytes into the record and the first action's offset 8 bytes in. That
    // offset is read only when there are actions, hence the second check for 12 bytes.
    const uint32_t actions = record.U32At(at + 4);
    if (actions > 0 && record.Fits(1, kEventHeaderBytes + 4, "TMLN event"))
        body.View(record.U32At(at + 8), kActionCodeEnd, "TMLN action");
    // The event is parsed only while the body has no fault; a failed check above hands back an
    // empty event instead.
    if (body.Ok()) event->Load(record);
    return event;
}

}  // namespace

// ---- CTimeLine ----

CTimeLine::CTimeLine() = default;
CTimeLine::~CTimeLine() = default;

void CTimeLine::Load(ImageReader& record, const ImageReader& chunk) {
    Clear();
    const uint32_t count = record.U32();
    // Checked before the vector is sized, so a damaged count cannot ask for a huge allocation.
    // Three moments need 24 bytes.
    if (!record.Fits(count, kMomentBytes, "TMLN moments")) return;
    // Built aside and moved in only at the end. With Clear above, a fault halfway leaves the
    // timeline empty rather than partly filled.
    std::vector<TimeLineMoment> moments(count);
    for (TimeLineMoment& moment : moments) {
        moment.time = record.I32();
        moment.event = ReadEvent(chunk, record.U32());
        if (!record.Ok()) return;
    }
    m_moments = std::move(moments);
}

int32_t CTimeLine::GetTime(int32_t k) const {
    const TimeLineMoment* moment = GetMoment(k);
    // 0 can also be a real step; GetMoment tells the two cases apart.
    return moment ? moment->time : 0;
}

const TimeLineMoment* CTimeLine::GetMoment(int32_t k) const {
    return k >= 0 && k < GetCount() ? &m_moments[size_t(k)] : nullptr;
}

int32_t CTimeLine::FindTime(int32_t t) const {
    const int32_t k = FindFirstAtOrAfter(t);
    // The search may return the count, so the bound is tested before the moment is read.
    return k < GetCount() && m_moments[size_t(k)].time == t ? k : -1;
}

int32_t CTimeLine::FindFirstAtOrAfter(double t) const {
    // Binary search, which relies on ascending steps. With steps 5, 10 and 20, t = 10 gives 1, t =
    // 10.5 gives 2 and t = 25 gives 3, the count. A double holds any 32-bit step exactly, so the
    // comparison loses nothing.
    const auto at = std::partition_point(m_moments.begin(), m_moments.end(),
                                         [t](const TimeLineMoment& m) { return double(m.time) < t; });
    return int32_t(at - m_moments.begin());
}

int32_t CTimeLine::FindLastAtOrBefore(double t) const {
    const auto after = std::partition_point(m_moments.begin(), m_moments.end(),
                                            [t](const TimeLineMoment& m) { return double(m.time) <= t; });
    // The partition point is the number of moments at or before t, so one less is the last of
    // them. With steps 5, 10 and 20, t = 19.5 gives 2 - 1 = 1 and t = 4 gives 0 - 1 = -1.
    return int32_t(after - m_moments.begin()) - 1;
}

void CTimeLine::InsertMoment(int32_t t, int32_t script) {
    if (FindTime(t) >= 0) return;
    TimeLineMoment moment;
    moment.time = t;
    moment.script = script;
    // Inserting before the first later moment keeps the order the searches depend on: step 10 goes
    // to index 1 between 5 and 20. Later indices shift up by one.
    m_moments.insert(m_moments.begin() + FindFirstAtOrAfter(t), std::move(moment));
}

void CTimeLine::DeleteMoment(int32_t t) {
    const int32_t k = FindTime(t);
    if (k >= 0) m_moments.erase(m_moments.begin() + k);
}

void CTimeLine::Clear() { m_moments.clear(); }

void CTimeLine::Prepare(int32_t index) const {
    // Set before any Check so that an error raised there can be placed. The context is not put
    // back here; TimeLine_PrepareAll saves and restores it around the whole run.
    g_EventContext.objectIndex = index;
    g_EventContext.type = EVENT_TYPE_TIMELINE;
    for (const TimeLineMoment& moment : m_moments) {
        g_EventContext.number = moment.time;
        // Moments that run a script have no event to check.
        if (moment.event) moment.event->Check();
    }
}

// ---- the list ----

void TimeLine_RegisterChunkReader() { Runner_SetChunkHandler("TMLN", {TimeLine_Load, TimeLine_Init}); }

void TimeLine_Load(ImageReader& body) {
    g_timelines.Load(body, kRecordHeaderBytes, "TMLN record",
                     [](CTimeLine& timeline, ImageReader& record, const ImageReader& chunk) { timeline.Load(record, chunk); });
}

void TimeLine_Init() { g_timelines.Clear(); }

void TimeLine_FreeAll() { TimeLine_Init(); }

int32_t TimeLine_Number() { return g_timelines.Number(); }

bool TimeLine_Exists(int32_t index) { return g_timelines.Data(index) != nullptr; }

CTimeLine* TimeLine_Data(int32_t index) { return g_timelines.Data(index); }

const char* TimeLine_Name(int32_t index) { return g_timelines.Name(index); }

int32_t TimeLine_Find(const char* name) { return g_timelines.Find(name); }

int32_t TimeLine_Add() { return g_timelines.Add(std::make_unique<CTimeLine>(), kNewName); }

bool TimeLine_Delete(int32_t index) { return g_timelines.Delete(index); }

bool TimeLine_PrepareAll() {
    // Each Prepare overwrites the shared context, so the caller's is kept here and restored after
    // the loop.
    const EventContext saved = g_EventContext;
    for (int32_t i = 0; i < TimeLine_Number(); ++i)
        if (const CTimeLine* timeline = TimeLine_Data(i)) timeline->Prepare(i);
    g_EventContext = saved;
    return true;
}
