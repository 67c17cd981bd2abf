/*
 * Keeps one text file open for scripts, either for reading or for writing. The open calls go
 * through Start, which closes the previous file before storing the new one; the read and write
 * calls fetch the file through Reading or Writing, which report an error when the state does not
 * fit.
 */
#include "data/File_Legacy.h"

#include "core/Format_Number.h"
#include "data/File_Manage.h"
#include "data/File_Report.h"
#include "data/LoadSave_FOpen.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"

namespace {
// Bounds the text of one read call, including the line feed that File_LegacyReadln adds.
constexpr size_t kMaxRead = 1023;

enum LegacyState { eLegacy_None, eLegacy_Reading, eLegacy_Writing };

// `file` is null exactly while `state` is eLegacy_None; Start and File_LegacyClose set both
// together.
struct LegacyFile {
    BufferFile* file = nullptr;
    LegacyState state = eLegacy_None;
};

LegacyFile& State() {
    static LegacyFile state;
    return state;
}

// Closes first even when `file` is null, so a failed open still ends the previous file and leaves
// nothing open.
void Start(BufferFile* file, LegacyState state) {
    File_LegacyClose();
    if (file) State() = LegacyFile{file, state};
}

void OpenForWriting(const char* name, const char* mode, const char* failure) {
    // Returns before Start, so the file already open stays open.
    if (!name || !*name) {
        File_ReportError(failure);
        return;
    }
    std::string path = LoadSave_MakeSavePath(name);
    Start(path.empty() ? nullptr : BufferFile_Open(path.c_str(), mode), eLegacy_Writing);
}

BufferFile* Reading(const char* message) {
    if (State().state == eLegacy_Reading) return State().file;
    File_ReportError(message);
    return nullptr;
}

BufferFile* Writing() {
    if (State().state == eLegacy_Writing) return State().file;
    File_ReportError("File not opened for writing.");
    return nullptr;
}

// Consumes a line end at the cursor (CR LF, CR or LF); false when none stands there.
bool SkipLineEnd(BufferFile* file) {
    if (BufferFile_Eof(file) || !BufferFile_Eol(file)) return false;
    if (BufferFile_Getc(file) == '\r' && !BufferFile_Eof(file) && BufferFile_Eol(file)) {
        // Remembers the place after the CR so that anything but LF can be put back. CR LF is
        // consumed as one line end, while of CR CR only the first goes and the second stays as an
        // empty line.
        int32_t at = BufferFile_Tell(file);
        if (BufferFile_Getc(file) != '\n') BufferFile_Seek(file, at, 0);
    }
    return true;
}

// Up to kMaxRead bytes before the next line end.
std::string ReadLineText(BufferFile* file) {
    std::string text;
    while (text.size() < kMaxRead && !BufferFile_Eol(file)) text.push_back(char(BufferFile_Getc(file)));
    return text;
}
}  // namespace

void File_LegacyOpenRead(const char* name) {
    std::string path = File_FoundPath(name);
    Start(path.empty() ? nullptr : BufferFile_Open(path.c_str(), "r"), eLegacy_Reading);
}

void File_LegacyOpenWrite(const char* name) { OpenForWriting(name, "w", "Error opening file for writing."); }

void File_LegacyOpenAppend(const char* name) { OpenForWriting(name, "a+", "Error opening file for appending."); }

void File_LegacyClose() {
    if (State().file) BufferFile_Close(State().file);
    State() = LegacyFile();
}

std::optional<bool> File_LegacyEof() {
    BufferFile* file = Reading("File is not opened for reading.");
    return file ? std::optional<bool>(BufferFile_Eof(file)) : std::nullopt;
}

std::optional<std::string> File_LegacyReadString() {
    BufferFile* file = Reading("File not opened for reading.");
    if (!file) return std::nullopt;
    std::string text = ReadLineText(file);
    // A line of 1500 bytes comes back as 1023 bytes and then 477; this second call consumes its
    // line end.
    SkipLineEnd(file);
    return text;
}

std::optional<double> File_LegacyReadReal() {
    BufferFile* file = Reading("File not opened for reading.");
    if (!file) return std::nullopt;
    double value = 0.0;
    BufferFile_ReadReal(file, &value);
    return value;
}

std::optional<std::string> File_LegacyReadln() {
    BufferFile* file = Reading("File not opened for reading.");
    if (!file) return std::nullopt;
    std::string text = ReadLineText(file);
    // The size test leaves room for the line feed: 1022 bytes plus '\n' make 1023. A line of
    // exactly 1023 bytes comes back without one, and the next call returns just "\n".
    if (text.size() < kMaxRead && SkipLineEnd(file)) text.push_back('\n');
    return text;
}

void File_LegacyWriteString(const char* text) {
    if (BufferFile* file = Writing()) BufferFile_WriteText(file, text);
}

void File_LegacyWriteReal(double x) {
    // Padded on the left to ten characters: 3.5 is written as four spaces and "3.5000". Longer
    // numbers are not cut.
    if (BufferFile* file = Writing()) BufferFile_WriteText(file, Format_Printf("%10.4f", x).c_str());
}

void File_LegacyWriteln() {
    if (BufferFile* file = Writing()) BufferFile_WriteText(file, "\n");
}

void File_LegacyReset() {
    // Cleared before closing, so that the close does not write the file out.
    if (State().file) State().file->writeBack = false;
    File_LegacyClose();
}
