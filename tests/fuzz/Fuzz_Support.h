// Helpers of the fuzz targets: seeds for a target's corpus, made by the program's own writers or
// taken from the tests' fixture files, so that they always match the formats they stand for; plain
// file writes for inputs that are read from files; and a save area where writes are quick.
#pragma once
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "data/LoadSave_Paths.h"
#include "os/OS_Files.h"
#include "os/OS_FilesBelow.h"

namespace fuzzsupport {

using Seeds = std::vector<std::pair<std::string, std::string>>;  // file name, bytes

// The old file is removed first: a disk file system writes out at once a file whose bytes a
// truncation replaces, which would cost milliseconds a run.
inline bool WriteFile(const std::string& path, const void* bytes, size_t size) {
    std::remove(path.c_str());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// The process's save area, made on the first call with the file layer pointed at it. It lies in
// the memory file system where there is one, since a disk file system writes out at once a file
// that a rename replaces, as every save does; and saves there skip their syncs (a test hook,
// never set in the game), since each waits on the disk. Removed with the temporary folder when
// the process ends.
inline const std::string& SaveArea() {
    static const std::string folder = [] {
        struct stat st{};
        if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0)
            setenv("TMPDIR", "/dev/shm", 1);
        const std::string save = OS_TempDirectory() + "/save";
        mkdir(save.c_str(), 0700);
        LoadSave_SetSavePrePend(save);
        OS_FilesBelow_SetDurableCalls({[](int) { return 0; }, renameat});
        return save;
    }();
    return folder;
}

// The files of a fixture folder of the source tree (a path below it) whose names end with
// `suffix`, as seeds.
inline Seeds FixtureFiles(const std::string& folder, const std::string& suffix) {
    Seeds seeds;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QX_SOURCE_DIR) + "/" + folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(suffix)) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.emplace_back(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    return seeds;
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
