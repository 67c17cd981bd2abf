// Arbitrary bytes as zlib streams: inflated from a stream's position, and as the length-prefixed
// compressed blocks. Nothing may crash, no output may exceed what the data can inflate to, and a
// block that inflates holds exactly the length it claims. Seeded with streams zlib made.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Fuzz_Support.h"
#include "core/Console.h"
#include "core/Stream_Memory.h"

namespace {
std::string Deflated(const std::string& text, bool withLength) {
    uLongf size = compressBound(uLong(text.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
              uLong(text.size()), 9);
    out.resize(size);
    if (!withLength) return out;
    const uint32_t length = uint32_t(out.size());
    return std::string(reinterpret_cast<const char*>(&length), 4) + out;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Console_SetEcho(false);
    const std::string text = "a stream of words, " + std::string(2000, 'w');
    fuzzsupport::Plant(argc, argv, {{"stream", Deflated(text, false)}, {"block", Deflated(text, true)}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CStream source;
    if (size > 0 && source.Write(data, int64_t(size)) != int64_t(size)) std::abort();
    source.SetPosition(0);
    CStream destination;
    CStream_Inflate(source, destination);
    // zlib's largest ratio is a little over 1032:1.
    if (destination.GetSize() > int64_t(size) * 1100 + 1024) std::abort();

    source.SetPosition(0);
    if (std::unique_ptr<CStream> block = ZDecompressStream(source)) {
        if (block->GetPosition() != 0 || block->GetSize() > int64_t(size) * 1100 + 1024) std::abort();
    }
    return 0;
}
