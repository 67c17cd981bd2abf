// Loading shared libraries and finding their functions at run time (game extensions, optional
// system libraries). Cannot: call a function whose signature is known only at run time; callers
// do that with libffi on the address found here.
#pragma once
#include <string>

struct OS_DynLib;  // an open library; only ever used through these functions

// Opens the library with every symbol bound now and kept local to it. A name without '/' is searched
// the way the dynamic linker searches. Null on failure, with the reason in `error` when given.
// Both calls leave errno as the loader left it: the system's code of a failure, or 0 when the
// loader gave none.
OS_DynLib* OS_DynLibOpen(const std::string& path, std::string* error = nullptr);

// The address of an exported symbol, or null with the reason in `error` when given.
void* OS_DynLibSymbol(OS_DynLib* lib, const std::string& name, std::string* error = nullptr);

// Closes a library from OS_DynLibOpen; null is ignored. Addresses found in it become invalid.
void OS_DynLibClose(OS_DynLib* lib);
