// A stdio-like file over a byte buffer: the whole file is read when it is opened and written
// back (into the save area) when it is closed; nothing touches the disk in between.
#pragma once
#include <cstdint>
#include <string>

#include "data/Buffer_Core.h"

struct BufferFile {
    Buffer_Standard* buffer;  // the whole file, owned
    bool textMode;            // the mode held 't'
    std::string path;         // the name as given, kept for writable files only
    bool writeBack;           // written to the save area on close
};

// Mode letters count anywhere in the mode: 't' text, 'r' read, 'w' write, 'a' read, write and
// append, '+' write. A read looks in the bundle first, then in the save area; in text mode a
// leading UTF-8 byte-order mark is skipped. "w" always starts empty; "a" starts at the end.
// Null when nothing was read and writing was not asked.
BufferFile* BufferFile_Open(const char* name, const char* mode);
// Writes a writable file's bytes (up to its used size) to the save mapping of its name, then
// frees everything. False when the write failed; the file is gone either way.
bool BufferFile_Close(BufferFile* file);
int32_t BufferFile_Tell(const BufferFile* file);
// origin 0 from the start, 1 from the cursor, 2 backwards from the end; other origins leave
// the cursor. Returns the cursor.
int32_t BufferFile_Seek(BufferFile* file, int32_t offset, int32_t origin);
bool BufferFile_Eof(const BufferFile* file);
// At the end, or at a CR or LF byte; does not move.
bool BufferFile_Eol(const BufferFile* file);
// The byte at the cursor, which advances; at the end the cursor still moves and the result is
// -1 (0xFF in the low byte).
int32_t BufferFile_Getc(BufferFile* file);
// Skips white space, then converts a number as strtod does; returns the characters the number
// took (0, with *out = 0 and no further move, when none stands there).
int32_t BufferFile_ReadReal(BufferFile* file, double* out);
// size x count bytes at the cursor, clipped at the end on reading; the byte count moved.
int32_t BufferFile_Read(void* memory, int32_t size, int32_t count, BufferFile* file);
int32_t BufferFile_Write(const void* memory, int32_t size, int32_t count, BufferFile* file);
// Writes a text with each LF that does not follow a CR written as CR LF; the bytes written.
int32_t BufferFile_WriteText(BufferFile* file, const char* text);
