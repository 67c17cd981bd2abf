/*
 * Runs the open and save file dialogs and returns the chosen path, or none. The texts and the
 * parsed filter go into one request, Pick turns the OS layer's answer into an optional path, and
 * the save variant may then append an extension taken from the filter. The whitelisting variants
 * come last, so a save entry holds the final name, extension included.
 */
#include "input/IO_FileDialog.h"

#include "core/Text_Support.h"
#include "data/LoadSave_Paths.h"

namespace {
// Keeps empty parts and returns at least one: "a||b" gives "a", "" and "b", and an empty text
// gives a single empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

OS_DialogRequest FileRequest(OS_DialogKind kind, const char* filter, const char* defaultName, const char* folder,
                             const char* title) {
    OS_DialogRequest request;
    request.kind = kind;
    request.caption = Text_OrEmpty(title);
    request.initialText = Text_OrEmpty(defaultName);
    request.folder = Text_OrEmpty(folder);
    request.filters = Dialog_ParseFilter(filter);
    return request;
}

std::optional<std::string> Pick(const OS_DialogRequest& request) {
    OS_DialogAnswer answer = OS_Dialog_Run(request);
    // An accepted answer with no text counts as a cancel, so callers never get an empty path.
    if (answer.result != OS_DialogResult::Accepted || answer.text.empty()) return std::nullopt;
    return std::move(answer.text);
}

// Only a dot after the last slash counts: "/my.dir/save" has no extension, while "/dir/save."
// counts as having one.
bool HasExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// A cancelled dialog passes through without adding an entry.
std::optional<std::string> Whitelisted(std::optional<std::string> path, LoadSaveWhitelist list) {
    if (path) LoadSave_AddSaveWhitelistEntry(list, path->c_str(), false);
    return path;
}
}  // namespace

std::vector<OS_FileFilter> Dialog_ParseFilter(const char* filter) {
    std::vector<OS_FileFilter> filters;
    if (!filter || !*filter) return filters;
    const std::vector<std::string> parts = Split(filter, '|');
    // "A|*.a;*.b|B" splits into three parts and yields one entry, A with two patterns; the bound i
    // + 1 leaves out the unpaired B.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) filters.push_back({parts[i], Split(parts[i + 1], ';')});
    return filters;
}

std::string Dialog_DefaultExtension(const char* filter) {
    const std::string text = Text_OrEmpty(filter);
    const size_t bar = text.find('|');
    if (bar == std::string::npos) return "";
    const size_t dot = text.find('.', bar);
    if (dot == std::string::npos) return "";
    // For "Text|*.txt|All" the dot is at 6 and the next bar at 10, so 10 - 6 - 1 = 3 characters,
    // "txt". When no separator follows, the length is huge and substr stops at the end of the
    // text.
    const std::string extension = text.substr(dot + 1, text.find_first_of("|;", dot) - dot - 1);
    return extension.find_first_of("*?") == std::string::npos ? extension : "";
}

std::optional<std::string> Dialog_GetOpenFileName(const char* filter, const char* defaultName, const char* folder,
                                                  const char* title) {
    return Pick(FileRequest(OS_DialogKind::OpenFile, filter, defaultName, folder, title));
}

std::optional<std::string> Dialog_GetSaveFileName(const char* filter, const char* defaultName, const char* folder,
                                                  const char* title) {
    std::optional<std::string> path = Pick(FileRequest(OS_DialogKind::SaveFile, filter, defaultName, folder, title));
    const std::string extension = Dialog_DefaultExtension(filter);
    // With "txt" as the extension, "save" becomes "save.txt" and "save.dat" stays as it is.
    if (path && !extension.empty() && !HasExtension(*path)) *path += "." + extension;
    return path;
}

std::optional<std::string> Dialog_PickFileToRead(const char* filter, const char* defaultName, const char* folder,
                                                 const char* title) {
    return Whitelisted(Dialog_GetOpenFileName(filter, defaultName, folder, title), eWhitelist_Read);
}

std::optional<std::string> Dialog_PickFileToSave(const char* filter, const char* defaultName, const char* folder,
                                                 const char* title) {
    return Whitelisted(Dialog_GetSaveFileName(filter, defaultName, folder, title), eWhitelist_Save);
}
