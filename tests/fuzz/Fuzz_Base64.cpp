// Arbitrary text through the Base64 decoder, and arbitrary bytes through the encoder. What the
// decoder gives encodes and decodes back to itself; every byte string survives the round trip.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string decoded = Base64_Decode(text);
    if (decoded.size() > size) std::abort();
    if (Base64_Decode(Base64_Encode(decoded.data(), decoded.size())) != decoded) std::abort();

    const std::string encoded = Base64_Encode(data, size);
    if (encoded.size() % 4 != 0 || Base64_Decode(encoded) != text) std::abort();
    return 0;
}
