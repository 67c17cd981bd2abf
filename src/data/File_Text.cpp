/*
 * Runs the script text files through one table of entries, indexed by handle. An open call picks a
 * free handle, opens the file and stores it; the handle counts as taken only from the store on, so
 * a failed open has nothing to undo. Reads and writes first check that the entry is in the
 * matching state, then work on its buffered file. Closing hands the file back to the file layer
 * and resets the entry, which frees the handle.
 */
#include "data/File_Text.h"

#include <cstring>

#include "core/Console.h"
#include "core/Format_Number.h"
#include "core/MemoryManager.h"
#include "data/File_Binary.h"
#include "data/File_Manage.h"
#include "data/File_Report.h"
#include "data/LoadSave_FOpen.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"

namespace {
enum TextState : int32_t { eText_Free = 0, eText_Reading = 1, eText_Writing = 2 };

// `file` is non-null exactly while `state` is not eText_Free; Store and CloseEntry change both
// together.
struct TextFile {
    std::string name;
    BufferFile* file = nullptr;
    TextState state = eText_Free;
};

struct TextTable {
    TextFile entries[FILE_HANDLE_COUNT];
};

TextTable& Table() {
    static TextTable table;
    return table;
}

int32_t FreeHandle() {
    // Entry 0 is never given out, so a handle of 0 is invalid. Nothing is reserved here: a second
    // call before Store would return the same handle.
    for (int32_t h = 1; h < FILE_HANDLE_COUNT; ++h) {
        if (Table().entries[h].state == eText_Free) return h;
    }
    File_ReportError("Cannot open another file (maximum exceeded).");
    return -1;
}

BufferFile* Open(int32_t handle, TextState state, const char* reportMessage) {
    // The range is tested before the table is indexed, since handles come from scripts. A file
    // open in the other mode gets the same report as a handle that is not open.
    TextFile* entry = (handle > 0 && handle < FILE_HANDLE_COUNT) ? &Table().entries[handle] : nullptr;
    if (entry && entry->state == state) return entry->file;
    File_ReportError(reportMessage);
    return nullptr;
}

BufferFile* Reading(int32_t handle) { return Open(handle, eText_Reading, "File is not opened for reading."); }
BufferFile* Writing(int32_t handle) { return Open(handle, eText_Writing, "File not opened for writing."); }

int32_t Store(int32_t handle, std::string name, BufferFile* file, TextState state) {
    Table().entries[handle] = TextFile{std::move(name), file, state};
    return handle;
}

void FailedOpen(const std::string& shown) { dbg_printf("ERROR!!! :: Failed to open file: %s\n", shown.c_str()); }

// Opens a save-area path for writing; -1 after the console line when that fails.
int32_t OpenForWriting(int32_t handle, const char* name, const std::string& path, const char* mode) {
    // An empty path means that the name could not be mapped; it takes the same failure way as a
    // failed open.
    BufferFile* file = path.empty() ? nullptr : BufferFile_Open(path.c_str(), mode);
    if (!file) {
        FailedOpen(path);
        return -1;
    }
    return Store(handle, name, file, eText_Writing);
}

void CopyBundleFileToSaveArea(const char* name) {
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadBundleFile(name, &size);
    if (!bytes) return;
    LoadSave_WriteFile(name, bytes, size);
    MemoryManager_Free(bytes);
}

void CloseEntry(TextFile& entry) {
    // The entry is reset after the close whatever came of it, so the handle is free again in every
    // case.
    BufferFile_Close(entry.file);
    entry = TextFile();
}
}  // namespace

int32_t File_TextOpenFromString(std::string_view text) {
    int32_t handle = FreeHandle();
    if (handle < 0) return -1;
    auto* buffer = new Buffer_Standard(int32_t(text.size()), buffer_grow, 1);
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.empty()) std::memcpy(buffer->GetData(), text.data(), text.size());
    return Store(handle, "FileFromString", new BufferFile{buffer, false, std::string(), false}, eText_Reading);
}

int32_t File_TextOpenRead(const char* name) {
    int32_t handle = FreeHandle();
    if (handle < 0) return -1;
    std::string path = File_FoundPath(name);
    if (path.empty()) {
        FailedOpen(name ? name : "");
        return -1;
    }
    BufferFile* file = BufferFile_Open(path.c_str(), "rt");
    if (!file) {
        FailedOpen(path);
        return -1;
    }
    return Store(handle, name, file, eText_Reading);
}

int32_t File_TextOpenWrite(const char* name) {
    int32_t handle = FreeHandle();
    return handle < 0 ? -1 : OpenForWriting(handle, name, LoadSave_MakeSavePath(name), "w");
}

int32_t File_TextOpenAppend(const char* name) {
    int32_t handle = FreeHandle();
    if (handle < 0) return -1;
    std::string path = LoadSave_MakeSavePath(name);
    // The copy has to come before the open, because "a+" would otherwise start a new, empty file.
    // An existing save-area file is left alone, so earlier appended text is not replaced by the
    // bundle's.
    if (!path.empty() && !LoadSave_SaveFileExists(name) && LoadSave_BundleFileExists(name)) CopyBundleFileToSaveArea(name);
    return OpenForWriting(handle, name, path, "a+");
}

void File_TextClose(int32_t handle) {
    if (handle <= 0 || handle >= FILE_HANDLE_COUNT) {
        File_ReportError("Trying to close text file that has not been opened.");
        return;
    }
    TextFile& entry = Table().entries[handle];
    if (entry.state != eText_Free) CloseEntry(entry);
}

std::optional<bool> File_TextEof(int32_t handle) {
    BufferFile* file = Reading(handle);
    return file ? std::optional<bool>(BufferFile_Eof(file)) : std::nullopt;
}

std::optional<bool> File_TextEoln(int32_t handle) {
    BufferFile* file = Reading(handle);
    return file ? std::optional<bool>(BufferFile_Eol(file)) : std::nullopt;
}

std::optional<std::string> File_TextReadString(int32_t handle) {
    BufferFile* file = Reading(handle);
    if (!file) return std::nullopt;
    std::string text;
    while (!BufferFile_Eol(file)) text.push_back(char(BufferFile_Getc(file)));
    return text;
}

std::optional<double> File_TextReadReal(int32_t handle) {
    BufferFile* file = Reading(handle);
    if (!file) return std::nullopt;
    double value = 0.0;
    // When no number is read, `value` keeps its 0.
    BufferFile_ReadReal(file, &value);
    return value;
}

std::optional<std::string> File_TextReadln(int32_t handle) {
    BufferFile* file = Reading(handle);
    if (!file) return std::nullopt;
    std::string text;
    while (!BufferFile_Eof(file)) {
        char c = char(BufferFile_Getc(file));
        text.push_back(c);
        // The LF is added before the loop stops, so an empty line gives "\n" and can be told from
        // the end of the file, which gives "".
        if (c == '\n') break;
    }
    return text;
}

void File_TextWriteString(int32_t handle, const char* text) {
    if (BufferFile* file = Writing(handle)) BufferFile_WriteText(file, text);
}

void File_TextWriteReal(int32_t handle, double x) {
    // The blank keeps numbers written in a row apart: 1.5 and then 2 give "1.5 2 ".
    if (BufferFile* file = Writing(handle)) BufferFile_WriteText(file, Format_Printf("%g ", x).c_str());
}

void File_TextWriteln(int32_t handle) {
    if (BufferFile* file = Writing(handle)) BufferFile_WriteText(file, "\n");
}

void File_TextCloseAll() {
    for (TextFile& entry : Table().entries) {
        if (entry.state != eText_Free) CloseEntry(entry);
    }
}

void File_TextReset() {
    for (TextFile& entry : Table().entries) {
        if (entry.state == eText_Free) continue;
        // Closing writes a file whose flag is set, so the flag must be cleared first for the
        // content to be dropped.
        entry.file->writeBack = false;
        CloseEntry(entry);
    }
}
