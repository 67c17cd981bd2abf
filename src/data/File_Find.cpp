#include "data/File_Find.h"

#include <dirent.h>
#include <fnmatch.h>

#include <algorithm>

#include "data/File_Manage.h"
#include "data/LoadSave_Paths.h"

namespace {
FileFindList& Search() {
    static FileFindList list;
    return list;
}

// The last part of a mask as an fnmatch pattern: '*' and '?' are wildcards, everything else
// (brackets and backslashes included) stands for itself. "*.*" matches every name.
std::string WildcardPattern(const std::string& mask) {
    if (mask == "*.*") return "*";
    std::string pattern;
    for (char c : mask) {
        if (c == '[' || c == ']' || c == '\\') pattern.push_back('\\');
        pattern.push_back(c);
    }
    return pattern;
}

bool Wanted(int32_t entryBits, int32_t attr) {
    if (entryBits & FILE_ATTR_DIRECTORY) return (attr & FILE_ATTR_DIRECTORY) != 0;
    return (attr & ~FILE_ATTR_DIRECTORY) == 0 || (entryBits & attr) != 0;
}

void CollectOne(FileFindList& list, const std::string& pattern, int32_t attr) {
    size_t slash = pattern.rfind('/');
    if (pattern.empty() || slash == std::string::npos) return;
    std::string folder = pattern.substr(0, slash + 1);
    std::string wildcard = WildcardPattern(pattern.substr(slash + 1));
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> found;
    while (const dirent* entry = readdir(dir)) {
        if (fnmatch(wildcard.c_str(), entry->d_name, FNM_CASEFOLD) != 0) continue;
        if (Wanted(File_PathAttributes((folder + entry->d_name).c_str()), attr)) found.emplace_back(entry->d_name);
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    for (const std::string& name : found) list.Add(name);
}
}  // namespace

void FileFindList::Add(const std::string& name) {
    if (name == "." || name == ".." || std::find(names.begin(), names.end(), name) != names.end()) return;
    names.push_back(name);
}

void FileFindList::Clear() {
    names.clear();
    current = 0;
    active = false;
}

void File_FindCollect(FileFindList& list, const std::string& savePattern, const std::string& bundlePattern,
                      int32_t attr) {
    CollectOne(list, savePattern, attr);
    CollectOne(list, bundlePattern, attr);
}

std::string File_FindFirst(const char* mask, int32_t attr) {
    FileFindList& list = Search();
    list.Clear();
    File_FindCollect(list, LoadSave_MakeSavePath(mask), LoadSave_MakeBundlePath(mask), attr);
    if (list.names.empty()) return {};
    list.active = true;
    return list.names[0];
}

std::string File_FindNext() {
    FileFindList& list = Search();
    if (!list.active || list.current + 1 >= int32_t(list.names.size())) return {};
    return list.names[size_t(++list.current)];
}

void File_FindClose() {
    if (Search().active) Search().Clear();
}

void File_FindReset() { Search().Clear(); }
