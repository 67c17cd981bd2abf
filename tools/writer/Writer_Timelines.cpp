/*
 * Writes each timeline as its name and a table of moments, then the event records which that table
 * refers to through labels.
 */
#include "writer/Writer_Timelines.h"

#include "writer/Writer_Records.h"

namespace qxwriter {

ChunkBody& AddTimelineChunk(ImageWriter& image, const std::vector<std::optional<TimelineInfo>>& timelines) {
    return AddRecordTableChunk(image, "TMLN", timelines, [&](ChunkBody& body, const TimelineInfo& timeline) {
        body.StringRef(timeline.name);
        body.U32(uint32_t(timeline.moments.size()));
        std::vector<Label> events;
        for (const TimelineMomentInfo& moment : timeline.moments) {
            body.I32(moment.time);
            // A label is made even for a moment without an event, so events[k] belongs to
            // moments[k]: with events at 0 and 2 only, the second pass marks labels 0 and 2.
            events.push_back(image.NewLabel());
            if (moment.event) body.Ref(events.back());
            else body.U32(0);
        }
        for (size_t k = 0; k < events.size(); ++k) {
            if (!timeline.moments[k].event) continue;
            body.Mark(events[k]);
            WriteEventRecord(image, body, *timeline.moments[k].event);
        }
    });
}

}  // namespace qxwriter
