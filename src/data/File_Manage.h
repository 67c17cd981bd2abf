// File and directory management for scripts, on names mapped by the file layer: existence tests
// look in the bundle and the save area, changes happen only in the save area. Every name is found
// below its folder without following links (LoadSave_Resolve), so nothing outside is changed.
#pragma once
#include <cstdint>
#include <string>

#include "os/OS_Files.h"

// The real path of the copy of `name` that reads find: the save area's when it has one, else the
// bundle's; empty when neither has it.
std::string File_FoundPath(const char* name);
// That copy, open for reading; invalid when neither has it.
OS_Fd File_OpenFound(const char* name);
// The bytes of that copy (a memory-manager block the caller frees, see LoadSave_ReadWholeFile);
// null when neither has it.
uint8_t* File_ReadFound(const char* name, int32_t* size);

// True when the name exists in the bundle or in the save area.
bool File_NameExists(const char* name);
// Deletes the save-area file of the name; bundle files are never deleted.
bool File_NameDelete(const char* name);
// Renames a save-area file within the save area. Fails when the target exists: nothing is ever
// overwritten by a rename.
bool File_NameRename(const char* oldName, const char* newName);
// Copies the save-area file of `source`, else the bundle's, over the save-area file of
// `destination` (making its folders). 0, or -1 with "Unable to open source file %s" or
// "Unable to open destination file %s" on the console.
int32_t File_NameCopy(const char* source, const char* destination);

// True when the save mapping, else the bundle mapping, names a directory.
bool File_NameDirectoryExists(const char* name);
// Makes the directory (and its parents) in the save area.
bool File_NameDirectoryCreate(const char* name);
// Deletes a directory of the save area with everything in it. Never the save area itself, and
// never through a symbolic link.
bool File_NameDirectoryDestroy(const char* name);

// Attribute bits of the file, masked with 0x37: 1 read-only, 2 hidden (a name starting with '.'),
// 4 system (neither a regular file nor a directory), 16 directory, 32 archive (a regular file).
// Looked for in the save area, then the bundle; 0 when found in neither.
int32_t File_NameAttributes(const char* name);
// The same bits of the entry `name` of an open folder; 0 when nothing is there. Symbolic links
// are not followed.
int32_t File_AttributesAt(int folder, const std::string& name);
