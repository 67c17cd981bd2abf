// The stdio-like file layer over buffers.
#include "data/LoadSave_FOpen.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/MemoryManager.h"
#include "data/LoadSave_Files.h"

namespace {
bool Has(const char* mode, char letter) { return std::strchr(mode, letter) != nullptr; }

// The file as read from the bundle, else from the save area; null when neither has it.
Buffer_Standard* ReadInto(const char* name) {
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadBundleFile(name, &size);
    if (!bytes) bytes = LoadSave_ReadSaveFile(name, &size);
    if (!bytes) return nullptr;
    auto* buffer = new Buffer_Standard(size, buffer_grow, 1);
    std::memcpy(buffer->GetData(), bytes, size_t(size));
    // The bytes now live in the buffer, and the loader's block has to go back to the memory
    // manager on this side.
    MemoryManager_Free(bytes);
    return buffer;
}

bool StartsWithByteOrderMark(const IBuffer& buffer) {
    return buffer.m_size > 2 && std::memcmp(buffer.m_pData, "\xEF\xBB\xBF", 3) == 0;
}

// Characters that can belong to a number strtod reads (digits, signs, points, exponents, hex
// digits, "inf", "nan").
bool MayBeNumberText(uint8_t c) { return std::isalnum(c) || c == '.' || c == '+' || c == '-'; }
}  // namespace

BufferFile* BufferFile_Open(const char* name, const char* mode) {
    if (!name || !*name || !mode) return nullptr;
    bool append = Has(mode, 'a');
    // Appending reads as well, because closing rewrites the file from the buffer and the old
    // content must be in it.
    bool read = Has(mode, 'r') || append;
    bool write = Has(mode, 'w') || Has(mode, '+') || append;
    bool text = Has(mode, 't');
    Buffer_Standard* buffer = read ? ReadInto(name) : nullptr;
    if (buffer && text && StartsWithByteOrderMark(*buffer)) buffer->m_cursor = 3;
    // A missing file is a failure only for plain reading; "r+" and "a" go on with an empty buffer,
    // and "w" starts with one without looking at the old file.
    if (!buffer && !write) return nullptr;
    if (!buffer) buffer = new Buffer_Standard();
    if (append) buffer->m_cursor = buffer->m_size;
    // The path is kept only for writable files, since it is used only for the save on close.
    return new BufferFile{buffer, text, write ? std::string(name) : std::string(), write};
}

bool BufferFile_Close(BufferFile* file) {
    if (!file) return false;
    bool saved = true;
    if (file->writeBack && !file->path.empty()) {
        // This is where written data goes out to the file; until then it stays in the buffer. The
        // file object is freed even when the save fails, so the pointer must not be used again.
        saved = file->buffer->Save(file->path.c_str(), 0, file->buffer->m_usedSize);
    }
    delete file->buffer;
    delete file;
    return saved;
}

int32_t BufferFile_Tell(const BufferFile* file) { return file->buffer->m_cursor; }

int32_t BufferFile_Seek(BufferFile* file, int32_t offset, int32_t origin) {
    // The buffer takes the origin first and the offset second, the reverse of this function.
    return file->buffer->Seek(origin, offset);
}

bool BufferFile_Eof(const BufferFile* file) { return file->buffer->m_cursor >= file->buffer->m_size; }

bool BufferFile_Eol(const BufferFile* file) {
    // The end counts as a line end, which also keeps the read below inside the data.
    if (BufferFile_Eof(file)) return true;
    uint8_t c = file->buffer->m_pData[file->buffer->m_cursor];
    return c == '\r' || c == '\n';
}

int32_t BufferFile_Getc(BufferFile* file) {
    IBuffer& b = *file->buffer;
    if (b.m_cursor >= b.m_size) {
        // A failed read still moves the cursor, so Tell gives one more than the size after the
        // first one; the limit prevents signed overflow.
        if (b.m_cursor < INT32_MAX) ++b.m_cursor;
        return -1;
    }
    return b.m_pData[b.m_cursor++];
}

int32_t BufferFile_ReadReal(BufferFile* file, double* out) {
    IBuffer& b = *file->buffer;
    *out = 0.0;
    while (b.m_cursor < b.m_size && std::isspace(b.m_pData[b.m_cursor])) ++b.m_cursor;
    // strtod needs a terminated text, so the run of characters a number could use is copied out.
    int32_t end = b.m_cursor;
    while (end < b.m_size && MayBeNumberText(b.m_pData[end])) ++end;
    // Leading white space stays consumed even when no number follows, and it is not part of the
    // returned count.
    if (end == b.m_cursor) return 0;
    std::string token(reinterpret_cast<const char*>(b.m_pData + b.m_cursor), size_t(end - b.m_cursor));
    char* stop = nullptr;
    double value = std::strtod(token.c_str(), &stop);
    auto used = int32_t(stop - token.c_str());
    if (used == 0) return 0;
    *out = value;
    // Only what strtod used is consumed. For "12.5abc" the whole run is copied, strtod stops after
    // four characters, and the cursor is left on the 'a'.
    b.m_cursor += used;
    return used;
}

int32_t BufferFile_Read(void* memory, int32_t size, int32_t count, BufferFile* file) {
    return file->buffer->ReadData(memory, size, count);
}

int32_t BufferFile_Write(const void* memory, int32_t size, int32_t count, BufferFile* file) {
    return file->buffer->WriteData(memory, size, count);
}

int32_t BufferFile_WriteText(BufferFile* file, const char* text) {
    if (!text) return 0;
    int32_t written = 0;
    const char* start = text;
    for (const char* p = text; *p; ++p) {
        // A '\n' that already follows '\r' is left in the pending run. "a\nb\r\nc" is written as
        // "a", a new CR LF and then "b\r\nc", which makes 7 bytes from 6. The p > text test avoids
        // looking before the first character.
        if (*p != '\n' || (p > text && p[-1] == '\r')) continue;
        written += file->buffer->WriteData(start, 1, int32_t(p - start));
        written += file->buffer->WriteData("\r\n", 1, 2);
        start = p + 1;
    }
    // Writes what follows the last converted line end, or the whole text when nothing was
    // converted.
    written += file->buffer->WriteData(start, 1, int32_t(std::strlen(start)));
    return written;
}
