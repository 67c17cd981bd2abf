// The file builtin family ("File.."): binary and text files, the older single-file interface,
// file and directory management, file search, path names, programs and the environment, INI,
// JSON, zip, CSV and the command-line parameters. Argument reading only; the work is done by the
// File_*, Ini_*, Json_*, Zip_* and Csv_* modules.
#pragma once

// Closes every open file without writing it and registers the family. The HTTP builtins belong
// between the INI and JSON names; networking, which sits above, registers them there through the
// registrar it installs before start-up (none installed: none registered).
void File_RegisterFunctions();
void File_SetHttpRegistrar(void (*registrar)());
// Forgets every open file, search and INI of the family (game restart, tests).
void File_ResetState();
