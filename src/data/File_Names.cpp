/*
 * Splits and rebuilds path names as plain text, without asking the file system. The name and
 * directory helpers cut at the same separator, so together they give back the whole name except
 * that separator.
 */
#include "data/File_Names.h"

#include <algorithm>
#include <cctype>

std::string File_WithSlashes(std::string_view name) {
    std::string out(name);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

size_t File_FindLastSeparator(std::string_view name) {
    size_t back = name.rfind('\\');
    // A '\' wins even when a '/' follows it: "a\b/c" is cut at 1, into "a" and "b/c".
    return back != std::string_view::npos ? back : name.rfind('/');
}

std::string File_GetName(std::string_view name) {
    size_t separator = File_FindLastSeparator(name);
    return std::string(separator == std::string_view::npos ? name : name.substr(separator + 1));
}

std::string File_GetDirectory(std::string_view name) {
    size_t separator = File_FindLastSeparator(name);
    return separator == std::string_view::npos ? std::string() : std::string(name.substr(0, separator));
}

std::string File_GetDrive(std::string_view name) {
    bool drive = name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
    return drive ? std::string(name.substr(0, 2)) : std::string();
}

std::string File_GetExtension(std::string_view name) {
    // The last part is what follows the last separator of either kind, as path splitting sees it.
    size_t start = name.find_last_of("\\/");
    std::string_view last = start == std::string_view::npos ? name : name.substr(start + 1);
    size_t dot = last.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(last.substr(dot));
}

std::string File_ChangeExtension(std::string_view name, std::string_view ext) {
    size_t dot = name.rfind('.');
    // Here `ext` is appended as given, so it has to bring its own dot: "a.tar.gz" with ".zip"
    // gives "a.tar.zip".
    if (dot != std::string_view::npos) return std::string(name.substr(0, dot)).append(ext);
    std::string out(name);
    if (!ext.empty() && ext[0] != '.') out.push_back('.');
    return out.append(ext);
}
