// The builder of the paths chunk "PATH": per path its name, kind, closed flag, precision and
// control points (x, y and speed each).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "writer/Writer_Image.h"

namespace qxwriter {

struct PathPointInfo {
    float x = 0, y = 0, speed = 100;
};

struct PathInfo {
    std::string name;
    int32_t kind = 0;  // 0 straight, 1 smooth; other values are written as given
    bool closed = true;
    int32_t precision = 4;  // written as given, in or out of 0..8
    std::vector<PathPointInfo> points;
};

// A missing path leaves its index empty (offset 0).
ChunkBody& AddPathChunk(ImageWriter& image, const std::vector<std::optional<PathInfo>>& paths);

}  // namespace qxwriter
