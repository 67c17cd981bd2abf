// The builder of the timelines chunk "TMLN": per timeline its name and moments, each a step and
// an event record (the object chunk's kind of record), or none.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "writer/Writer_Image.h"
#include "writer/Writer_Objects.h"

namespace qxwriter {

struct TimelineMomentInfo {
    int32_t time = 0;
    std::optional<ObjectEventInfo> event;  // none: the event record offset 0
};

struct TimelineInfo {
    std::string name;
    std::vector<TimelineMomentInfo> moments;  // written in the order given
};

// A missing timeline leaves its index empty (offset 0).
ChunkBody& AddTimelineChunk(ImageWriter& image, const std::vector<std::optional<TimelineInfo>>& timelines);

}  // namespace qxwriter
