// Arbitrary bytes through the whole data-image loader: read, first pass, second pass. Input that
// does not start with "FORM" is wrapped in a container of the right length, so that most runs
// reach the chunk readers instead of stopping at the container check.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Code_LinkInfo.h"
#include "core/Console.h"
#include "image/Code_Chunks.h"
#include "image/Image_Data.h"
#include "image/Image_LanguageChunk.h"
#include "image/Image_OptionsChunk.h"
#include "image/Image_Reader.h"
#include "instance/Object_Resource.h"
#include "room/Room_Table.h"
#include "runner/Runner_StartupChunks.h"

namespace {

class SilentConsole : public tagIConsole {
public:
    void Output(const char*, ...) override {}
};

// Every name resolves, to an id made from its text, so that chains are patched with many values
// (0 among them, which leaves a chain's distances as they were).
class AnyName : public CodeNameResolver {
public:
    void AllocVariableTables(int32_t, int32_t) override {}
    int32_t DefineVariable(const char* name, int32_t, int32_t) override { return Id(name); }
    int32_t FindOrAddVariable(const char* name) override { return Id(name); }
    int32_t FindFunction(const char* name) override { return Id(name); }
    void LoadLocalScopes(ImageReader tables) override {
        while (tables.Ok() && tables.Remaining() >= 4) tables.String();
    }

private:
    static int32_t Id(const char* name) {
        const size_t length = std::strlen(name);
        return length == 1 ? -1 : int32_t(length * 977);
    }
};

// Touches the first and the last byte the loader allows, so that a wrong bound shows.
int32_t TouchTexture(const uint8_t* png, uint32_t bound, bool flag) {
    return bound == 0 ? -1 : int32_t(png[0] + png[bound - 1] + (flag ? 1 : 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SilentConsole silent;
    static AnyName names;
    g_pDebugConsole = g_pOutputConsole = &silent;
    // The object and room readers take part too; the fuzzer's own resolver and services replace
    // the runner's.
    static const bool owners = (Runner_RegisterChunkOwners(), true);
    (void)owners;
    Code_SetNameResolver(&names);
    Runner_SetImageServices({nullptr, nullptr, TouchTexture});
    if (size > UINT32_MAX - 8) return 0;

    std::vector<uint8_t> image;
    if (size >= 4 && std::memcmp(data, "FORM", 4) == 0) {
        image.assign(data, data + size);
    } else {
        image = {'F', 'O', 'R', 'M', uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
        image.insert(image.end(), data, data + size);
    }
    GameCodeLinkInfo link{};
    link.image = image.data();
    link.imageSize = uint32_t(image.size());
    GameLoadRequest request;
    request.link = &link;
    if (RunnerLoadGame(request) && Runner_ScanGameHeader()) Runner_ProcessChunks();

    Room_FreeAll();
    Object_FreeAll();
    Runner_FreeGameImage();
    Code_Chunks_Reset();
    Option_Reset();
    Language_Reset();
    return 0;
}
