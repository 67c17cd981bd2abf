// Path mapping into the bundle and the save area, and the save-location whitelists.
#include "data/LoadSave_Paths.h"

#include <algorithm>
#include <vector>

#include "core/Console.h"
#include "data/File_Names.h"
#include "os/OS_Files.h"

namespace {
struct WhitelistEntry {
    std::string path;  // absolute and cleaned
    bool prefix;
};

struct LoadSaveState {
    std::string bundleDirectory;
    std::string workingDirectory;
    std::string savePrePend;
    bool saveAreaUsed = false;  // the save area was opened (and swept of stale pending files)
    std::vector<WhitelistEntry> whitelists[2];
};

LoadSaveState& State() {
    static LoadSaveState state;
    return state;
}

std::vector<WhitelistEntry>& Whitelist(LoadSaveWhitelist list) {
    return State().whitelists[list == eWhitelist_Read ? 0 : 1];
}

// An absolute path with its empty and "." parts dropped and each ".." part taking off the part
// before it, by the text alone: below a folder no link is ever followed, so the text is the
// place. `lowest` is the shallowest folder a ".." part climbed back to, or the path itself when
// there was none: a script's name may climb only within the folder it maps into.
struct CleanPath {
    std::string path;
    std::string lowest;
    bool climbed = false;  // a ".." part was there
};

std::string Joined(const std::vector<std::string_view>& parts, size_t count) {
    if (count == 0) return std::string(1, '/');
    std::string joined;
    for (size_t i = 0; i < count; ++i) (joined += '/') += parts[i];
    return joined;
}

CleanPath CleanAbsolute(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t lowest = SIZE_MAX;
    for (size_t start = 0; start <= path.size();) {
        size_t end = std::min(path.find('/', start), path.size());
        std::string_view part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            lowest = std::min(lowest, parts.size());
            continue;
        }
        parts.push_back(part);
    }
    CleanPath clean{Joined(parts, parts.size()), {}, lowest != SIZE_MAX};
    clean.lowest = clean.climbed ? Joined(parts, lowest) : clean.path;
    return clean;
}

// A folder as the mappings use it: absolute, cleaned, with a trailing '/'; empty when unusable.
std::string FolderForm(std::string_view directory) {
    if (directory.empty()) return {};
    std::string path = File_WithSlashes(directory);
    if (path[0] != '/') {
        const std::string cwd = OS_CurrentDirectory();
        if (cwd.empty()) return {};
        path = cwd + "/" + path;
    }
    const std::string clean = CleanAbsolute(path).path;
    return clean == "/" ? "/" : clean + "/";
}

// The folder itself or anything below it. `root` ends with '/'.
bool IsUnder(const std::string& root, const std::string& full) {
    if (root.empty()) return false;
    if (full.size() + 1 == root.size()) return root.compare(0, full.size(), full) == 0;
    return full.compare(0, root.size(), root) == 0;
}

std::string RestAfter(const std::string& root, const std::string& full) {
    return full.size() > root.size() ? full.substr(root.size()) : std::string();
}

bool Matches(const WhitelistEntry& entry, const std::string& full, bool prefixOnly) {
    if (entry.prefix) return IsUnder(entry.path == "/" ? "/" : entry.path + "/", full);
    return !prefixOnly && entry.path == full;
}

bool AnyMatch(LoadSaveWhitelist list, const std::string& full, bool prefixOnly) {
    const std::vector<WhitelistEntry>& entries = Whitelist(list);
    return std::any_of(entries.begin(), entries.end(),
                       [&](const WhitelistEntry& e) { return Matches(e, full, prefixOnly); });
}

std::optional<LoadSaveMapping> Fitting(LoadSaveMapping mapping) {
    if (mapping.root.size() + mapping.rest.size() >= LOADSAVE_MAX_PATH) return std::nullopt;
    return mapping;
}

// Re-roots a path found under `from` into `to`; nothing when a ".." of the name climbed out of
// `from` on the way, wherever the name then came down.
std::optional<LoadSaveMapping> Rerooted(const std::string& from, const std::string& to, const CleanPath& full) {
    if (!IsUnder(from, full.lowest)) return std::nullopt;
    return Fitting({to, RestAfter(from, full.path)});
}

// A whitelisted file maps to itself, when no ".." climbed above its folder.
std::optional<LoadSaveMapping> Itself(const CleanPath& full) {
    if (!IsUnder(full.path.substr(0, full.path.rfind('/') + 1), full.lowest)) return std::nullopt;
    return LoadSaveMapping{full.path, {}};
}
}  // namespace

void LoadSave_SetBundleDirectory(std::string_view directory) { State().bundleDirectory = FolderForm(directory); }
void LoadSave_SetWorkingDirectory(std::string_view directory) { State().workingDirectory = FolderForm(directory); }
void LoadSave_SetSavePrePend(std::string_view directory) {
    State().savePrePend = FolderForm(directory);
    State().saveAreaUsed = false;
}

std::string LoadSave_GetBundleDirectory() {
    const std::string& set = State().bundleDirectory;
    return set.empty() ? FolderForm(OS_ProgramDirectory()) : set;
}

std::string LoadSave_GetWorkingDirectory() { return State().workingDirectory; }

std::string LoadSave_GetSavePrePend() { return State().savePrePend; }

namespace {
// The full form of a script's name, with the current directory already read: a mapping needs it
// twice, and each read is a system call.
std::optional<CleanPath> FullPathIn(const std::string& cwd, const char* name) {
    if (!name || !*name) return std::nullopt;
    std::string path = File_WithSlashes(name);
    if (path[0] != '/') {
        if (cwd.empty()) return std::nullopt;
        path = cwd + "/" + path;
    }
    CleanPath clean = CleanAbsolute(path);
    if (clean.path.size() >= LOADSAVE_MAX_PATH) return std::nullopt;
    return clean;
}
}  // namespace

std::optional<std::string> LoadSave_FullPath(const char* name) {
    std::optional<CleanPath> full = FullPathIn(OS_CurrentDirectory(), name);
    if (!full || full->climbed) return std::nullopt;
    return full->path;
}

bool LoadSave_AddSaveWhitelistEntry(LoadSaveWhitelist list, const char* path, bool prefix) {
    std::optional<std::string> full = LoadSave_FullPath(path);
    if (!full) return false;
    // A folder may be read wherever it lies (installed workshop items), except the whole file
    // system; a folder to write into must lie in the save area.
    if (prefix && list == eWhitelist_Read && *full == "/") return false;
    if (prefix && list == eWhitelist_Save && !IsUnder(LoadSave_GetSavePrePend(), *full)) {
        dbg_printf("Refusing save location '%s': it lies outside the save area\n", full->c_str());
        return false;
    }
    std::vector<WhitelistEntry>& entries = Whitelist(list);
    entries.insert(entries.begin(), WhitelistEntry{*full, prefix});
    return true;
}

bool LoadSave_IsWhitelistedSavePath(LoadSaveWhitelist list, const char* path) {
    std::optional<std::string> full = LoadSave_FullPath(path);
    return full && AnyMatch(list, *full, false);
}

bool LoadSave_IsWhitelistedPrefix(LoadSaveWhitelist list, const char* path) {
    std::optional<std::string> full = LoadSave_FullPath(path);
    return full && AnyMatch(list, *full, true);
}

std::optional<LoadSaveMapping> LoadSave_MapBundle(const char* name) {
    const std::string cwd = OS_CurrentDirectory();
    std::optional<CleanPath> full = FullPathIn(cwd, name);
    if (!full) return std::nullopt;
    std::string bundle = LoadSave_GetBundleDirectory();
    if (bundle.empty()) return std::nullopt;
    // A path already in the bundle stays put, so a mapped path maps to itself.
    if (IsUnder(bundle, full->path)) return Rerooted(bundle, bundle, *full);
    if (!cwd.empty()) {
        std::string current = FolderForm(cwd);
        if (IsUnder(current, full->path)) return Rerooted(current, bundle, *full);
    }
    const std::string& working = State().workingDirectory;
    if (IsUnder(working, full->path)) return Rerooted(working, bundle, *full);
    if (AnyMatch(eWhitelist_Read, full->path, false)) return Itself(*full);
    return std::nullopt;
}

std::optional<LoadSaveMapping> LoadSave_MapSave(const char* name) {
    if (!name || !*name) return std::nullopt;
    const std::string cwd = OS_CurrentDirectory();
    std::optional<CleanPath> full = FullPathIn(cwd, name);
    std::string save = LoadSave_GetSavePrePend();
    std::optional<LoadSaveMapping> mapped;
    if (full && !save.empty()) {
        const std::string current = FolderForm(cwd);
        const std::string& working = State().workingDirectory;
        const bool whitelisted = AnyMatch(eWhitelist_Save, full->path, false);
        // The save area is tested first: it usually lies under the current directory (both under
        // the home folder), and re-rooting a path that is already there would nest it again.
        if (IsUnder(save, full->path)) {
            mapped = Rerooted(save, save, *full);
        } else if (IsUnder(current, full->path)) {
            mapped = Rerooted(current, save, *full);
        } else if (IsUnder(working, full->path)) {
            mapped = Rerooted(working, save, *full);
        } else if (whitelisted) {
            mapped = Itself(*full);
            if (mapped) return mapped;
        }
        if (mapped && whitelisted) {
            dbg_printf("Warning! Save location - redirected to: '%s'\n", mapped->Path().c_str());
        }
    }
    // A name refused for climbing out is shown as the script wrote it: its cleaned form may well
    // lie inside.
    const bool asWritten = !full || full->climbed;
    if (!mapped) dbg_printf("Error! not allowing save with filename '%s'\n", asWritten ? name : full->path.c_str());
    return mapped;
}

std::string LoadSave_MakeBundlePath(const char* name) {
    std::optional<LoadSaveMapping> mapped = LoadSave_MapBundle(name);
    return mapped ? mapped->Path() : std::string();
}

std::string LoadSave_MakeSavePath(const char* name) {
    std::optional<LoadSaveMapping> mapped = LoadSave_MapSave(name);
    return mapped ? mapped->Path() : std::string();
}

namespace {
// The root folder of a mapping, open. The save area is made on the first write; its first use
// removes the pending files of saves that a killed process never finished.
OS_Fd OpenRoot(const std::string& root, bool create) {
    LoadSaveState& s = State();
    const bool saveArea = root == s.savePrePend;
    OS_Fd folder = OS_OpenFolder(root);
    if (!folder.Valid() && create && saveArea && OS_MakeFolderTree(root, 0700)) folder = OS_OpenFolder(root);
    if (folder.Valid() && saveArea && !s.saveAreaUsed) {
        s.saveAreaUsed = true;
        OS_RemoveStalePendingFiles(folder.Get());
    }
    return folder;
}

// A whitelisted file maps to itself: its folder becomes the root (the user chose the place) and
// its name the one part below it.
LoadSaveMapping AsFolderAndName(const LoadSaveMapping& mapping) {
    if (!mapping.rest.empty() || mapping.root.empty() || mapping.root.back() == '/') return mapping;
    const size_t slash = mapping.root.rfind('/');
    return {mapping.root.substr(0, slash + 1), mapping.root.substr(slash + 1)};
}

unsigned WalkFlags(bool create) { return eWalk_IgnoreCase | (create ? eWalk_MakeFolders : 0u); }
}  // namespace

std::optional<OS_PathAt> LoadSave_Resolve(const LoadSaveMapping& mapping, bool create) {
    const LoadSaveMapping split = AsFolderAndName(mapping);
    OS_Fd root = OpenRoot(split.root, create);
    if (!root.Valid()) return std::nullopt;
    return OS_WalkBelow(root.Get(), split.rest, WalkFlags(create));
}

OS_Fd LoadSave_OpenFolder(const LoadSaveMapping& mapping, bool create) {
    OS_Fd root = OpenRoot(mapping.root, create);
    // Mapped rests are clean: the root itself has none.
    if (!root.Valid() || mapping.rest.empty()) return root;
    std::optional<OS_PathAt> place = OS_WalkBelow(root.Get(), mapping.rest, WalkFlags(create));
    return place ? OS_OpenFolderAt(*place, WalkFlags(create)) : OS_Fd();
}

void LoadSave_Reset() {
    LoadSaveState& s = State();
    s.bundleDirectory.clear();
    s.workingDirectory.clear();
    s.savePrePend.clear();
    s.saveAreaUsed = false;
    for (std::vector<WhitelistEntry>& list : s.whitelists) list.clear();
}
