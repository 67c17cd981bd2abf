// The one INI file that the ini_* builtins work on; none is open at start.
#pragma once
#include <string>
#include <string_view>

#include "data/Ini_File.h"

// The open INI, or null.
IniFile* Ini_Current();

// Saves and closes the open INI, then opens the file `name`; a missing file gives an empty INI
// that is written on close once something was written to it.
void Ini_Open(std::string_view name);

// Saves and closes the open INI, then opens one made from `text`; it is never written to disk.
void Ini_OpenFromString(std::string_view text);

// Saves the open INI (to disk when it is dirty and named), closes it and returns its text; the
// empty text when none is open.
std::string Ini_Close();

// Forgets the open INI without saving it.
void Ini_Reset();
