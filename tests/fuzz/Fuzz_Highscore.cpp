// Arbitrary bytes as "hiscore.dat". Besides not crashing, an image the reader takes must be
// written back byte for byte as the table it gave, and that writing must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "input/IO_Highscore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Score_ResetAll();
    if (!Score_Decode(data, size)) return 0;
    const std::vector<uint8_t> first = Score_Encode();
    Score_ResetAll();
    if (!Score_Decode(first.data(), first.size())) std::abort();
    if (Score_Encode() != first) std::abort();
    return 0;
}
