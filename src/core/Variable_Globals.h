// The per-id flag array of user variables and the globals record of a saved game. The global
// object itself is the object base's GlobalVariableObject.
#pragma once
#include <cstdint>

class ValueRecordReader;
class ValueRecordWriter;

constexpr int32_t VARIABLE_FLAG_COUNT = 10000;

// The flag byte of a user id (id - 100000 is its position); 0 outside the array. The interpreter
// treats a name whose flag is 1 as a variable of the global object.
uint8_t Variable_GetGlobalFlag(int32_t id);
// Sets the byte of a user id inside the array; ids outside it are ignored.
void Variable_SetGlobalFlag(int32_t id, uint8_t flag);
// Makes the flag array VARIABLE_FLAG_COUNT bytes of 0.
void Variable_ResetFlags();
// Frees the flag array: every id reads 0. The module's reset.
void Variable_FreeFlags();

// The record: s32 number of global variables, that many value records (slot 0 first), s32 size
// of the flag array, that many s32 flags.
void Variable_SaveGlobals(ValueRecordWriter& out);
// Reads the whole record before changing anything. A count that differs from the running game's
// reports "Save game format has changed" and stops there; a damaged record (a value that does not
// read, a flag count that is negative, beyond VARIABLE_FLAG_COUNT or beyond the bytes left) is
// refused. False, with the globals and flags as they were, in both cases.
bool Variable_LoadGlobals(ValueRecordReader& in);
