// Arbitrary bytes as the ".qxdebug" file beside a game: indexed or dropped as damaged, never
// read outside its bytes. A file that is kept remembers offsets inside it only.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/Console.h"
#include "image/Image_Data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Console_SetEcho(false), true);
    (void)quiet;
    Runner_LoadDebugInfo(std::vector<uint8_t>(data, data + size));
    const DataImage& image = Runner_Image();
    for (uint32_t offset : {image.debugInfo, image.debugScripts, image.debugInstances}) {
        if (offset > image.debugBytes.size()) std::abort();
    }
    Runner_FreeGameImage();
    return 0;
}
