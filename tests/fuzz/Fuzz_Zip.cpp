// Arbitrary bytes as an archive that zip_unzip extracts into a private save area. Nothing may
// crash, no entry may land outside the target folder, and what is extracted is removed again.
// The corpus is seeded with archives made by libzip's writer.
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Fuzz_Support.h"
#include "core/Console.h"
#include "data/Zip_Unzip.h"
#include "os/OS_Files.h"

namespace {
std::string g_base;

// An archive of the given entries (a name ending in '/' is a folder), as bytes.
std::string Archive(std::initializer_list<std::pair<const char*, std::string>> entries, bool stored) {
    const std::string path = g_base + "/seed.zip";
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return "";
    for (const auto& [name, bytes] : entries) {
        if (std::string(name).ends_with('/')) {
            zip_dir_add(archive, name, 0);
            continue;
        }
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name, source, 0);
        if (stored && index >= 0) zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    zip_close(archive);
    std::error_code ignored;
    std::string bytes(size_t(std::filesystem::file_size(path, ignored)), '\0');
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
    }
    std::filesystem::remove(path, ignored);
    return bytes;
}

// The names in a folder, sorted.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names = OS_ListFolder(OS_OpenFolder(folder).Get());
    std::sort(names.begin(), names.end());
    return names;
}

// The base folder holds the save area alone, and the save area the archive and the target folder
// alone: what was extracted lies below the target folder.
void CheckContained() {
    if (Entries(g_base) != std::vector<std::string>{"save"}) std::abort();
    const std::vector<std::string> saved = Entries(g_base + "/save");
    if (saved != std::vector<std::string>{"fuzz.zip"} && saved != std::vector<std::string>{"fuzz.zip", "out"})
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Console_SetEcho(false);
    fuzzsupport::SaveArea();
    g_base = OS_TempDirectory();
    fuzzsupport::Plant(argc, argv,
                       {{"deflated", Archive({{"dir/", ""}, {"dir/a.txt", "alpha"}, {"b.bin", std::string(3000, 'b')}}, false)},
                        {"stored", Archive({{"x.txt", "stored bytes"}, {"empty.txt", ""}}, true)},
                        {"escaping", Archive({{"../up.txt", "x"}, {"ok/../../up2.txt", "y"}}, false)}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzsupport::WriteFile(g_base + "/save/fuzz.zip", data, size)) std::abort();
    Command_ZipUnzip("fuzz.zip", "out");
    CheckContained();
    OS_RemoveTree(g_base + "/save/out");
    return 0;
}
