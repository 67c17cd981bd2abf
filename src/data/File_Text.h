// The text files of scripts: a table of 31 open files (handles 1 to 31), each open either for
// reading or for writing, over buffer-backed files of the file layer. Lines end in CR LF on
// writing; reading stops at either byte. Main thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A read-only file over a copy of `text`, never written anywhere. The lowest free handle, or -1
// with "Cannot open another file (maximum exceeded).".
int32_t File_TextOpenFromString(std::string_view text);
// The save-area copy when there is one, else the bundle's; a leading byte-order mark is skipped.
// -1 with the console line "ERROR!!! :: Failed to open file: %s" when there is neither.
int32_t File_TextOpenRead(const char* name);
// A new, empty file in the save area.
int32_t File_TextOpenWrite(const char* name);
// The save-area file with its content kept and the cursor at its end; a file only the bundle has
// is first copied into the save area.
int32_t File_TextOpenAppend(const char* name);
// Frees the handle; a file open for writing is written into the save area.
void File_TextClose(int32_t handle);

// Reading; nothing (after "File is not opened for reading.") unless the file is open for reading.
std::optional<bool> File_TextEof(int32_t handle);
std::optional<bool> File_TextEoln(int32_t handle);
// Up to, not including, the next CR or LF, which stays unread.
std::optional<std::string> File_TextReadString(int32_t handle);
// White space skipped, then a number as strtod reads it; 0 when none stands there.
std::optional<double> File_TextReadReal(int32_t handle);
// Up to and including the next LF, or to the end; the empty text at the end.
std::optional<std::string> File_TextReadln(int32_t handle);

// Writing; "File not opened for writing." unless the file is open for writing. Each LF not
// preceded by CR is written as CR LF.
void File_TextWriteString(int32_t handle, const char* text);
// Six significant digits and a blank ("%g ").
void File_TextWriteReal(int32_t handle, double x);
void File_TextWriteln(int32_t handle);

// Writes every text file still open for writing and frees them all (shut-down).
void File_TextCloseAll();
// Forgets every open file without writing it.
void File_TextReset();
