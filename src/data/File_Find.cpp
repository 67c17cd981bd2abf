/*
 * Runs one script search at a time over a shared list. File_FindFirst gathers all the names at
 * once, save area before bundle, and File_FindNext only steps an index through them, so files
 * created later do not appear until a new search starts.
 */
#include "data/File_Find.h"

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
    // As a plain pattern it would miss names without a dot, such as "README".
    if (mask == "*.*") return "*";
    std::string pattern;
    for (char c : mask) {
        // "a[1]*" becomes "a\[1\]*", which matches "a[1].txt" and not "a1.txt".
        if (c == '[' || c == ']' || c == '\\') pattern.push_back('\\');
        pattern.push_back(c);
    }
    return pattern;
}

// With `attr` 0 all files pass and no directories; with 18, directories pass and so do files that
// have bit 2.
bool Wanted(int32_t entryBits, int32_t attr) {
    if (entryBits & FILE_ATTR_DIRECTORY) return (attr & FILE_ATTR_DIRECTORY) != 0;
    return (attr & ~FILE_ATTR_DIRECTORY) == 0 || (entryBits & attr) != 0;
}

// The last part of the mapping is the wildcard; the folder before it is found as every mapped
// folder is, without following links.
void CollectOne(FileFindList& list, const std::optional<LoadSaveMapping>& mapping, int32_t attr) {
    if (!mapping || mapping->rest.empty()) return;
    const size_t slash = mapping->rest.rfind('/');
    const LoadSaveMapping folderMapping{mapping->root, slash == std::string::npos ? "" : mapping->rest.substr(0, slash)};
    const std::string wildcard = WildcardPattern(mapping->rest.substr(slash == std::string::npos ? 0 : slash + 1));
    const OS_Fd folder = LoadSave_OpenFolder(folderMapping, false);
    if (!folder.Valid()) return;
    std::vector<std::string> found;
    for (std::string& name : OS_ListFolder(folder.Get())) {
        if (fnmatch(wildcard.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
        if (Wanted(File_AttributesAt(folder.Get(), name), attr)) found.push_back(std::move(name));
    }
    // Sorted before being added, so the bundle's names still follow all those of the save area.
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

void File_FindCollect(FileFindList& list, const std::optional<LoadSaveMapping>& save,
                      const std::optional<LoadSaveMapping>& bundle, int32_t attr) {
    CollectOne(list, save, attr);
    CollectOne(list, bundle, attr);
}

std::string File_FindFirst(const char* mask, int32_t attr) {
    FileFindList& list = Search();
    list.Clear();
    File_FindCollect(list, LoadSave_MapSave(mask), LoadSave_MapBundle(mask), attr);
    if (list.names.empty()) return {};
    list.active = true;
    return list.names[0];
}

std::string File_FindNext() {
    FileFindList& list = Search();
    // The index stops at the last name, so further calls keep returning the empty text.
    if (!list.active || list.current + 1 >= int32_t(list.names.size())) return {};
    return list.names[size_t(++list.current)];
}

void File_FindClose() {
    if (Search().active) Search().Clear();
}

void File_FindReset() { Search().Clear(); }
