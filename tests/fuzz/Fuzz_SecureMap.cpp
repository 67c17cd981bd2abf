// Arbitrary bytes as a secure ds map, from a file's bytes and from a buffer. The first byte says
// whether this machine's header goes in front, so that the Base64 and JSON behind it are reached
// as often as the header check. A map that loads must store and load again. The corpus is seeded
// with maps the saver wrote.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Fuzz_Support.h"
#include "core/Console.h"
#include "data/Buffer_Table.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"
#include "data/DS_SecureMap.h"
#include "data/Json_Convert.h"

namespace {
std::string Stored(std::initializer_list<DS_MapPair> pairs) {
    const int32_t map = DS_CreateMapFromPairs(pairs);
    std::string data = DS_SecureData(map);
    DS_ResetState();
    return "\x01" + data.substr(DS_SECURE_HEADER_LENGTH);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Console_SetEcho(false);
    DS_SetMachineIdSource([] { return std::string("fuzzing machine"); });
    fuzzsupport::Plant(argc, argv,
                    {{"empty", Stored({})},
                     {"pairs", Stored({{"name", 0, "Ann"}, {"score", 12.5, nullptr}, {"level", 3, nullptr}})},
                     {"other-machine", std::string(1, '\0') + std::string(DS_SECURE_HEADER_LENGTH, 'a') + "e30A"}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > INT32_MAX / 2) return 0;
    std::string stored = (data[0] & 1) ? DS_SecureHeader() : std::string();
    stored.append(reinterpret_cast<const char*>(data + 1), size - 1);
    const int32_t map = DS_SecureMapFromData(reinterpret_cast<const uint8_t*>(stored.data()), int32_t(stored.size()));
    if (map >= 0) {
        const std::string again = DS_SecureData(map);
        if (DS_SecureMapFromData(reinterpret_cast<const uint8_t*>(again.data()), int32_t(again.size())) < 0) std::abort();
    }
    // The buffer form reads from the cursor to the end.
    std::vector<uint8_t> bytes(stored.begin(), stored.end());
    const int32_t buffer = Buffer_CreateFromMemory(bytes.data(), int32_t(bytes.size()), false);
    const int32_t fromBuffer = DS_SecureLoadBuffer(buffer);
    if ((fromBuffer >= 0) != (map >= 0)) std::abort();
    Buffer_Free(buffer);
    DS_ResetState();
    return 0;
}
