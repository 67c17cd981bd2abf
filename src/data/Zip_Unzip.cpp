#include "data/Zip_Unzip.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "core/Console.h"
#include "data/Buffer_Types.h"
#include "data/File_Manage.h"
#include "data/File_Names.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"

namespace {
constexpr size_t kReadPiece = 64 * 1024;
// What one entry may write, whatever its data inflates to: as much as a buffer could hold.
constexpr uint64_t kMaxEntryBytes = uint64_t(BUFFER_MAX_SIZE);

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

// The entry's place below the target folder's mapping; nothing when the path would be too long.
std::optional<LoadSaveMapping> EntryPlace(const LoadSaveMapping& folder, const std::string& name) {
    const std::string entry = File_WithSlashes(name);
    LoadSaveMapping place{folder.root, folder.rest.empty() ? entry : folder.rest + "/" + entry};
    if (place.root.size() + place.rest.size() >= LOADSAVE_MAX_PATH) return std::nullopt;
    return place;
}

// Streams the entry's data, piece by piece, into a pending file beside its place, which replaces
// the place only once all of it was written and synced.
bool Stream(zip_file_t* file, uint64_t claimed, const OS_PathAt& place) {
    OS_PendingFile out(place, LoadSave_FileMode(eFileAccess_Shared));
    // Left unzeroed: each piece is filled before it is written, and most entries are far smaller.
    const auto piece = std::make_unique_for_overwrite<uint8_t[]>(kReadPiece);
    uint64_t total = 0;
    bool ok = out.Valid();
    while (ok) {
        const zip_int64_t got = zip_fread(file, piece.get(), kReadPiece);
        if (got < 0) ok = false;
        if (got <= 0) break;
        total += uint64_t(got);
        ok = total <= kMaxEntryBytes && out.Write(piece.get(), size_t(got));
    }
    if (ok && total < claimed) dbg_printf("read underflow detected\n");
    return ok && out.Commit();
}

bool ExtractEntry(zip_t* archive, zip_uint64_t index, const LoadSaveMapping& target) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
    if (st.size == 0) return true;
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file) return false;
    std::optional<OS_PathAt> place = LoadSave_Resolve(target, true);
    const bool written = place && Stream(file, st.size, *place);
    zip_fclose(file);
    return written;
}

// The archive the name stands for: the save area's copy, else the bundle's, opened without
// following links. Null after the console line when there is none or it is no archive.
zip_t* OpenArchive(const std::string& name) {
    OS_Fd fd = File_OpenFound(name.c_str());
    int error = 0;
    zip_t* archive = fd.Valid() ? zip_fdopen(fd.Get(), ZIP_RDONLY, &error) : nullptr;
    if (archive) {
        fd.Release();  // the archive closes it
        return archive;
    }
    std::string shown = File_FoundPath(name.c_str());
    if (shown.empty()) shown = LoadSave_MakeSavePath(name.c_str());
    dbg_printf("Unable to open %s for decompression\n", shown.c_str());
    return nullptr;
}
}  // namespace

int32_t Command_ZipUnzip(const std::string& archivePath, const std::string& folder, std::vector<std::string>* names) {
    zip_t* archive = archivePath.empty() ? nullptr : OpenArchive(archivePath);
    if (!archive) return 0;
    const std::optional<LoadSaveMapping> target = folder.empty() ? std::nullopt : LoadSave_MapSave(folder.c_str());
    zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || count > INT32_MAX) count = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const std::string entry = name ? name : "";
        if (names) names->push_back(folder + "/" + entry);
        if (!IsContainedName(entry)) {
            dbg_printf("UNZIP: Refusing entry '%s' that would leave the target folder\n", entry.c_str());
            continue;
        }
        if (!target) continue;
        std::optional<LoadSaveMapping> place = EntryPlace(*target, entry);
        if (!place || !ExtractEntry(archive, zip_uint64_t(i), *place)) {
            dbg_printf("UNZIP: Failed to write compressed file entry :o\n");
        }
    }
    zip_discard(archive);
    return int32_t(count);
}

int32_t Zip_UnzipNamed(const char* archive, const char* directory) {
    return Command_ZipUnzip(archive ? archive : "", directory ? directory : "");
}
