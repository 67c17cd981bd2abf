// Helpers of the fuzz targets: seeds for a target's corpus, made by the program's own writers so
// that they always match the formats they stand for, and plain file writes for inputs that are
// read from files (without the sync of the file layer's saves, which would slow every run).
#pragma once
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace fuzzsupport {

using Seeds = std::vector<std::pair<std::string, std::string>>;  // file name, bytes

inline bool WriteFile(const std::string& path, const void* bytes, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// The first argument that names a folder (options start with '-'): the corpus libFuzzer reads
// and adds to.
inline std::string CorpusFolder(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        struct stat st{};
        if (argv[i][0] != '-' && stat(argv[i], &st) == 0 && S_ISDIR(st.st_mode)) return argv[i];
    }
    return "";
}

// Writes the seeds into the corpus folder named on the command line, when one is. Called from
// LLVMFuzzerInitialize, which runs before the corpus is read.
inline void Plant(int* argc, char*** argv, const Seeds& seeds) {
    const std::string folder = CorpusFolder(*argc, *argv);
    if (folder.empty()) return;
    for (const auto& [name, bytes] : seeds) WriteFile(folder + "/seed-" + name, bytes.data(), bytes.size());
}

}  // namespace fuzzsupport
