// The binary files of scripts: a table of 31 open files (handles 1 to 31), each a buffer-backed
// file of the file layer that is read whole when opened and written into the save area when
// closed. Invalid handles are reported and never reach a file. Main thread only.
#pragma once
#include <cstdint>
#include <optional>

// Handles run from 1 to FILE_HANDLE_COUNT - 1; 0 is never handed out.
constexpr int32_t FILE_HANDLE_COUNT = 32;

// Binary open modes: 0 read, 1 write (starts empty), 2 read and write.
enum FileBinMode : int32_t { eFileBin_Read = 0, eFileBin_Write = 1, eFileBin_ReadWrite = 2 };

// Opens `name` (the save-area copy when there is one, else the bundle's, else a new file in the
// save area) and returns the lowest free handle, or -1: with no handle free ("Cannot open another
// file (maximum exceeded)."), or when the file cannot be opened ("Error opening binary file %s").
// Modes other than 0, 1 and 2 are refused as a failed open: reads and writes through them would
// have no meaning.
int32_t File_BinOpen(const char* name, int32_t mode);
// Saves the file as it is and starts it again empty, in write mode.
void File_BinRewrite(int32_t handle);
// Closes the file; a writable one is written into the save area under its script name.
void File_BinClose(int32_t handle);
// Moves to a position from the start (negative positions become 0).
void File_BinSeek(int32_t handle, int32_t position);
// The size and the cursor; nothing for an invalid handle (after the report).
std::optional<int32_t> File_BinSize(int32_t handle);
std::optional<int32_t> File_BinPosition(int32_t handle);
// The byte at the cursor (0 to 255), which advances; 0 in write mode or at the end, with
// "Error reading byte.".
int32_t File_BinReadByte(int32_t handle);
// Writes the low byte of `value` at the cursor in write and read-write modes.
void File_BinWriteByte(int32_t handle, int32_t value);

// Closes every open binary and text file, writing the writable ones (shut-down).
void File_CloseAll();
// Forgets every open file without writing it.
void File_BinReset();
