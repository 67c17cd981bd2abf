// Path-name helpers of the file builtins: pure text work on names as scripts write them, with
// '\' and '/' both taken as separators. No file is touched.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The name with every '\' turned into '/'.
std::string File_WithSlashes(std::string_view name);
// The position of the last '\', else of the last '/'; npos when the name has neither. Both
// bytes only ever stand for themselves in UTF-8, so a byte search steps over characters safely.
size_t File_FindLastSeparator(std::string_view name);
// The text after the last separator, or the whole name.
std::string File_GetName(std::string_view name);
// The text before the last separator, or the empty text.
std::string File_GetDirectory(std::string_view name);
// A drive such as "C:" at the start of the name, else the empty text.
std::string File_GetDrive(std::string_view name);
// The extension of the last part of the name, from its last '.' on (".txt"); empty without one.
std::string File_GetExtension(std::string_view name);
// The name with its text from the last '.' replaced by `ext`; a name without a '.' gets `ext`
// appended, with a '.' in between when `ext` is non-empty and lacks its own.
std::string File_ChangeExtension(std::string_view name, std::string_view ext);
