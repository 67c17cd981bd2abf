#include "data/Zip_Unzip.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>

#include <string_view>

#include "core/Console.h"
#include "data/Buffer_Types.h"
#include "data/File_Manage.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"

namespace {
constexpr zip_uint64_t kReadPiece = 64 * 1024;

// A name that stays below the folder it is extracted into.
bool IsContainedName(std::string_view name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string_view::npos) return false;
    for (size_t start = 0; start <= name.size();) {
        size_t end = std::min(name.find_first_of("/\\", start), name.size());
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// The whole entry, read piece by piece up to what a buffer can hold; false when the data is
// damaged or too large.
bool ReadEntry(zip_t* archive, zip_uint64_t index, zip_uint64_t claimed, std::vector<uint8_t>& bytes) {
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file) return false;
    bool ok = true;
    for (;;) {
        size_t at = bytes.size();
        if (at >= size_t(BUFFER_MAX_SIZE)) {
            ok = false;
            break;
        }
        bytes.resize(at + std::min<size_t>(kReadPiece, size_t(BUFFER_MAX_SIZE) - at));
        zip_int64_t got = zip_fread(file, bytes.data() + at, bytes.size() - at);
        bytes.resize(at + size_t(got > 0 ? got : 0));
        if (got < 0) ok = false;
        if (got <= 0) break;
    }
    zip_fclose(file);
    if (ok && bytes.size() < claimed) dbg_printf("read underflow detected\n");
    return ok;
}

void ExtractEntry(zip_t* archive, zip_uint64_t index, const std::string& target) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        dbg_printf("UNZIP: Failed to write compressed file entry :o\n");
        return;
    }
    if (st.size == 0) return;
    std::vector<uint8_t> bytes;
    if (!ReadEntry(archive, index, st.size, bytes) ||
        !LoadSave_WriteFile(target.c_str(), bytes.data(), int32_t(bytes.size()))) {
        dbg_printf("UNZIP: Failed to write compressed file entry :o\n");
    }
}
}  // namespace

int32_t Command_ZipUnzip(const std::string& archivePath, const std::string& folder, std::vector<std::string>* names) {
    int error = 0;
    zip_t* archive = archivePath.empty() ? nullptr : zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        dbg_printf("Unable to open %s for decompression\n", archivePath.c_str());
        return 0;
    }
    zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || count > INT32_MAX) count = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        std::string entry = name ? name : "";
        std::string target = folder + "/" + entry;
        if (names) names->push_back(target);
        if (!IsContainedName(entry)) {
            dbg_printf("UNZIP: Refusing entry '%s' that would leave the target folder\n", entry.c_str());
            continue;
        }
        if (!folder.empty()) ExtractEntry(archive, zip_uint64_t(i), target);
    }
    zip_discard(archive);
    return int32_t(count);
}

int32_t Zip_UnzipNamed(const char* archive, const char* directory) {
    std::string path = File_FoundPath(archive);
    if (path.empty()) path = LoadSave_MakeSavePath(archive);
    return Command_ZipUnzip(path, LoadSave_MakeSavePath(directory));
}
