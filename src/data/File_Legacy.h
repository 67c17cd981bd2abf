// The older single-file text interface of scripts: one file at a time, open for reading or for
// writing, read as a text-mode stream reads (a CR LF pair counts as one line end).
//
// Its names are mapped as every other file name is (reads from the save area or the bundle,
// writes into the save area) rather than opened as given: a name taken as given could read or
// overwrite any file the user can reach. Main thread only.
#pragma once
#include <optional>
#include <string>

// Opening closes the file that is open first (writing it when it was open for writing).
// Nothing is open afterwards when the name is found nowhere.
void File_LegacyOpenRead(const char* name);
// A missing name reports "Error opening file for writing." / "Error opening file for appending.".
void File_LegacyOpenWrite(const char* name);
void File_LegacyOpenAppend(const char* name);
void File_LegacyClose();

// Reading; nothing (after the report) unless a file is open for reading.
std::optional<bool> File_LegacyEof();
// Up to the next line end, which is consumed; at most 1023 bytes.
std::optional<std::string> File_LegacyReadString();
std::optional<double> File_LegacyReadReal();
// Up to and including the next line end (given as LF), or to the end; at most 1023 bytes.
std::optional<std::string> File_LegacyReadln();

// Writing; "File not opened for writing." unless a file is open for writing.
void File_LegacyWriteString(const char* text);
// Width 10, four decimals ("%10.4f").
void File_LegacyWriteReal(double x);
void File_LegacyWriteln();

// Forgets the open file without writing it.
void File_LegacyReset();
