// Picking a file to read or a name to write under. A picked path is kept whole, whatever its
// length, and our working folder never changes, whatever folder the user browsed to.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "os/OS_Dialogs.h"

// A filter text of "|"-separated pairs, description then patterns ("Text files|*.txt|All
// files|*.*"); several patterns of one entry are separated by ';'. A description without a
// pattern after it is dropped. Null or empty: no filters.
std::vector<OS_FileFilter> Dialog_ParseFilter(const char* filter);
// The save dialog's default extension: after the first "." that follows the first "|", up to the
// end of that pattern ("txt" for the text above). None when there is no such "." or when what
// follows it is a wildcard ("*.*" names no extension to add).
std::string Dialog_DefaultExtension(const char* filter);

// The chosen path, or none when the user cancels or no dialog can be shown. All texts may be
// null. The save dialog adds the default extension to a chosen name that has none, and asks
// before a file is overwritten.
std::optional<std::string> Dialog_GetOpenFileName(const char* filter, const char* defaultName, const char* folder,
                                                  const char* title);
std::optional<std::string> Dialog_GetSaveFileName(const char* filter, const char* defaultName, const char* folder,
                                                  const char* title);

// What the file-dialog builtins do: the dialog, then the chosen path joins the read (open) or save
// whitelist as a whole-path entry, so that the file layer reaches exactly that file.
std::optional<std::string> Dialog_PickFileToRead(const char* filter, const char* defaultName, const char* folder,
                                                 const char* title);
std::optional<std::string> Dialog_PickFileToSave(const char* filter, const char* defaultName, const char* folder,
                                                 const char* title);
