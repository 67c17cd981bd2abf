// The extension packages of the data image ("EXTN"): loaded with the image, bound while the game
// is prepared, and reached by scripts through function ids. The lookup turns a function's name
// into FUNCTION_ID_EXTENSION + its id (the names are published to core/Function_Lookup); a call
// of such an id comes to Extension_Call. Each file may name an initialisation function, run when
// the first room is entered, and a finalisation function, run when the game ends.
//
// State: the packages, the largest id and each id's binding, from loading to the next image.
// Main thread only.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

class CExtensionPackage;
class ImageReader;

// The largest function id an image may give: its builtin id must fit 32 signed bits.
inline constexpr uint32_t EXTENSION_MAX_ID = 0x7FFFFFFF - 500000;

// The chunk reader. Every record offset and count must lie inside the chunk, every text inside
// the image, and every id at most EXTENSION_MAX_ID; else a fault on the reader and nothing kept.
void Extension_Load(ImageReader& body);
// Forgets every package, binding and published name (the chunk table's reset).
void Extension_Free();

// Drops the packages named "TarrowGames", then binds every function of the others: those of
// library files through DLL_Define (the library beside the game), those of placeholder files to
// nothing. Always true.
bool Extension_Prepare();

// Calls function `index` (an id) with `argc` arguments into `result`. False for an index below 0
// or above the largest id; true otherwise. A library function that could not be bound, or an id
// that no function has, gives the real 0; a placeholder's function leaves the result as it was.
bool Extension_Call(int32_t index, int32_t argc, ScriptValue* args, ScriptValue& result);
// The same for a builtin id (FUNCTION_ID_EXTENSION + the function's id).
bool Extension_CallById(int32_t id, int32_t argc, ScriptValue* args, ScriptValue& result);

// The initialisation (finalisation) functions of every kept package's files, in order: a script
// of that name, else the package's function of that name. One that exists nowhere is the fatal
// error "Could not locate initialization function %s" ("finalization"); after a fatal error the
// run stops and answers false.
bool Extension_RunInitFunctions();
bool Extension_RunFinalFunctions();

// The package slots as loaded (an empty or dropped slot is null).
int32_t Extension_PackageCount();
const CExtensionPackage* Extension_Package(int32_t index);
