#include "data/File_Binary.h"

#include <string>

#include "core/Console.h"
#include "data/File_Manage.h"
#include "data/File_Report.h"
#include "data/File_Text.h"
#include "data/LoadSave_FOpen.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"

namespace {
struct BinaryFile {
    std::string path;  // where the file was read from
    std::string name;  // the script's name, under which it is written back
    int32_t mode = 0;
    BufferFile* file = nullptr;
};

struct BinaryTable {
    BinaryFile entries[FILE_HANDLE_COUNT];
};

BinaryTable& Table() {
    static BinaryTable table;
    return table;
}

// The open file of a handle, or null after the report `message`.
BinaryFile* Find(int32_t handle, const char* message) {
    if (handle > 0 && handle < FILE_HANDLE_COUNT && Table().entries[handle].file) return &Table().entries[handle];
    File_ReportError(message);
    return nullptr;
}

int32_t FreeHandle() {
    for (int32_t h = 1; h < FILE_HANDLE_COUNT; ++h) {
        if (!Table().entries[h].file) return h;
    }
    return -1;
}

// The save-area copy when there is one, else the bundle's, else the place it would be saved.
std::string RealPath(const char* name) {
    std::string found = File_FoundPath(name);
    return found.empty() ? LoadSave_MakeSavePath(name) : found;
}

const char* ModeText(int32_t mode) {
    switch (mode) {
        case eFileBin_Read: return "rb";
        case eFileBin_Write: return "wb";
        case eFileBin_ReadWrite: return "rw";
        default: return nullptr;
    }
}

// A writable file is written back under the script's name, so a file read from the bundle goes
// into the save area and never back into the bundle.
BufferFile* OpenAs(const std::string& path, const char* name, const char* mode) {
    BufferFile* file = BufferFile_Open(path.c_str(), mode);
    if (file && file->writeBack) file->path = name;
    return file;
}

void CloseEntry(BinaryFile& entry) {
    BufferFile_Close(entry.file);
    entry = BinaryFile();
}
}  // namespace

int32_t File_BinOpen(const char* name, int32_t mode) {
    int32_t handle = FreeHandle();
    if (handle < 0) {
        File_ReportError("Cannot open another file (maximum exceeded).");
        return -1;
    }
    const char* modeText = ModeText(mode);
    std::string path = (name && *name) ? RealPath(name) : std::string();
    BufferFile* file = (modeText && !path.empty()) ? OpenAs(path, name, modeText) : nullptr;
    if (!file) {
        dbg_printf("Error opening binary file %s\n", name ? name : "");
        return -1;
    }
    Table().entries[handle] = BinaryFile{path, name, mode, file};
    return handle;
}

void File_BinRewrite(int32_t handle) {
    BinaryFile* entry = Find(handle, "Trying to rewrite unopened file.");
    if (!entry) return;
    BufferFile_Close(entry->file);
    entry->file = OpenAs(entry->path, entry->name.c_str(), "wb+");
    entry->mode = eFileBin_Write;
}

void File_BinClose(int32_t handle) {
    if (BinaryFile* entry = Find(handle, "Trying to close unopened file.")) CloseEntry(*entry);
}

void File_BinSeek(int32_t handle, int32_t position) {
    if (BinaryFile* entry = Find(handle, "File is not opened.")) BufferFile_Seek(entry->file, position < 0 ? 0 : position, 0);
}

std::optional<int32_t> File_BinSize(int32_t handle) {
    BinaryFile* entry = Find(handle, "File is not opened.");
    if (!entry) return std::nullopt;
    return entry->file->buffer->m_size;
}

std::optional<int32_t> File_BinPosition(int32_t handle) {
    BinaryFile* entry = Find(handle, "File is not opened.");
    if (!entry) return std::nullopt;
    return BufferFile_Tell(entry->file);
}

int32_t File_BinReadByte(int32_t handle) {
    BinaryFile* entry = Find(handle, "File is not opened.");
    if (!entry) return 0;
    uint8_t byte = 0;
    if (entry->mode == eFileBin_Write || BufferFile_Read(&byte, 1, 1, entry->file) != 1) {
        File_ReportError("Error reading byte.");
        return 0;
    }
    return byte;
}

void File_BinWriteByte(int32_t handle, int32_t value) {
    BinaryFile* entry = Find(handle, "File is not opened.");
    if (!entry || entry->mode == eFileBin_Read) return;
    auto byte = uint8_t(value);
    BufferFile_Write(&byte, 1, 1, entry->file);
}

void File_CloseAll() {
    for (BinaryFile& entry : Table().entries) {
        if (entry.file) CloseEntry(entry);
    }
    // Text files a game left open for writing would otherwise lose everything written to them.
    File_TextCloseAll();
}

void File_BinReset() {
    for (BinaryFile& entry : Table().entries) {
        if (!entry.file) continue;
        entry.file->writeBack = false;
        CloseEntry(entry);
    }
}
