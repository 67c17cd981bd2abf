/*
 * Reads and writes whole files in two folders, the save folder and the game's own, for names that
 * come in as plain text. RelativePlace turns a name into a path relative to one of them or refuses
 * it, and the calls then join that path to the folder they serve. So an absolute name inside the
 * game's folder is written to the matching place in the save folder.
 */
#include "data/Ini_Places.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/Console.h"
#include "os/OS_Files.h"
#include "runner/Runner_DataImage.h"
#include "runner/Runner_Options.h"

namespace fs = std::filesystem;

namespace {

// The header chunk, as the data image's first pass read it, names the save folder.
const GameHeader& Header() { return Runner_Image().header; }

bool Roaming() { return (Header().infoFlags & kInfoRoamingSaves) != 0; }

// The game's save folder (made when missing), without a trailing '/'; empty when the game has no
// usable display name.
std::string SaveFolder() {
    std::string folder = OS_MakeSaveFolder(Header().displayName, Roaming());
    if (!folder.empty()) folder.pop_back();
    return folder;
}

std::string BundleFolder() {
    if (g_Options.gameFile.empty()) return OS_ProgramDirectory();
    std::error_code ec;
    const fs::path game = fs::absolute(g_Options.gameFile, ec);
    // An empty result makes RelativePlace and ReadBelow pass this folder over.
    return ec ? std::string() : game.parent_path().string();
}

// `name` as a path below the allowed folders, or none when it would reach outside them.
std::optional<fs::path> RelativePlace(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
    std::string text(name);
    std::replace(text.begin(), text.end(), '\\', '/');
    // Normalizing folds the inner steps, so "a/../b" becomes "b" and "a/../../b" becomes "../b"; a
    // relative path that leaves its folder then shows ".." as its first part.
    const fs::path path = fs::path(text).lexically_normal();
    if (!path.has_filename()) return std::nullopt;
    if (!path.is_absolute()) {
        if (*path.begin() == "..") return std::nullopt;
        return path;
    }
    for (const std::string& folder : {BundleFolder(), SaveFolder()}) {
        if (folder.empty()) continue;
        // Below "/games/demo", "/games/demo/cfg/a.ini" gives "cfg/a.ini", while
        // "/games/other/a.ini" gives "../other/a.ini" and is passed over.
        const fs::path rest = path.lexically_relative(fs::path(folder).lexically_normal());
        if (!rest.empty() && *rest.begin() != ".." && rest.has_filename()) return rest;
    }
    return std::nullopt;
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f) return std::nullopt;
    std::string bytes;
    char chunk[32768];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) bytes.append(chunk, got);
    // A folder opens but fails to read.
    if (std::ferror(f.get())) return std::nullopt;
    return bytes;
}

std::optional<std::string> ReadBelow(const std::string& folder, std::string_view name) {
    if (folder.empty()) return std::nullopt;
    const std::optional<fs::path> rest = RelativePlace(name);
    if (!rest) return std::nullopt;
    return ReadWholeFile(fs::path(folder) / *rest);
}

}  // namespace

std::optional<std::string> IniPlaces_ReadSaveFile(std::string_view name) {
    return ReadBelow(SaveFolder(), name);
}

std::optional<std::string> IniPlaces_ReadBundleFile(std::string_view name) {
    return ReadBelow(BundleFolder(), name);
}

bool IniPlaces_WriteFile(std::string_view name, std::string_view bytes) {
    const std::optional<fs::path> rest = RelativePlace(name);
    const std::string folder = rest ? SaveFolder() : std::string();
    // A refused name and a missing save folder both end up here, with the same message.
    if (folder.empty()) {
        const std::string shown(name.substr(0, name.find('\0')));
        dbg_printf("Error! not allowing save with filename '%s'\n", shown.c_str());
        return false;
    }
    const fs::path target = fs::path(folder) / *rest;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    FilePtr f(std::fopen(target.c_str(), "wb"));
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
    // Buffered bytes may reach the disk only at the close, so its result counts too. release()
    // keeps the deleter from closing the file a second time.
    return std::fclose(f.release()) == 0 && written;
}
