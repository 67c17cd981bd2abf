/*
 * Builds a minimal game image in memory, writes it to disk and loads it back through the runner's
 * own loader.
 */
#include "common/Test_GameImage.h"

#include <vector>

#include "common/Test_Support.h"
#include "image/Image_Data.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_Image.h"

namespace qxtest {

bool LoadHeaderImage(const std::string& path, const std::string& displayName, uint32_t infoFlags) {
    qxwriter::ImageWriter w;
    qxwriter::HeaderInfo header;
    header.displayName = displayName;
    header.infoFlags = infoFlags;
    qxwriter::AddHeaderChunk(w, header);
    w.AddStringChunk();
    const std::vector<uint8_t> image = w.Build();
    WriteFile(path, std::string(image.begin(), image.end()));
    GameLoadRequest request;
    request.path = path;
    // The header is scanned only after a successful load; the chunk pass is not run here.
    return RunnerLoadGame(request) && Runner_ScanGameHeader();
}

}  // namespace qxtest
