/*
 * Writes each path as a flat record of fixed fields and then its points, leaving offsets and empty
 * slots to AddRecordTableChunk.
 */
#include "writer/Writer_Paths.h"

#include "writer/Writer_Records.h"

namespace qxwriter {

ChunkBody& AddPathChunk(ImageWriter& image, const std::vector<std::optional<PathInfo>>& paths) {
    return AddRecordTableChunk(image, "PATH", paths, [](ChunkBody& body, const PathInfo& path) {
        body.StringRef(path.name);
        body.I32(path.kind);
        body.U32(path.closed ? 1 : 0);
        body.I32(path.precision);
        // Points follow inline, with no offsets: two points are six floats after this count.
        body.U32(uint32_t(path.points.size()));
        for (const PathPointInfo& p : path.points) {
            body.F32(p.x);
            body.F32(p.y);
            body.F32(p.speed);
        }
    });
}

}  // namespace qxwriter
