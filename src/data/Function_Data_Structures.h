// The ds builtin family and the helpers through which other subsystems build and read ds
// structures without going through scripts. Main thread only.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

// Registers every ds builtin in the builtin table, in the family's order, and the pools as a
// root provider of the object collector.
void DS_RegisterFunctions();
// Binds ds_grid_set and ds_grid_get to the checked pair (true: a bad grid or cell is reported)
// or to the fast pair (false: a bad grid or cell is ignored without a message); also selects the
// strict mixed-kind warning of the grid minimum and maximum.
void DS_SetGridAccessors(bool checked);

// New empty structures; their indices.
int32_t DS_CreateList();
int32_t DS_CreateStack();
int32_t DS_CreateGrid(int32_t width, int32_t height);

// As the builtins they stand for: a missing structure is reported.
void DS_ListAddMap(int32_t list, int32_t map);  // appended and marked as an owned map
void DS_ListAddInt64(int32_t list, int64_t value);
void DS_ListClear(int32_t list);
void DS_MapAddInt(int32_t map, const char* key, int32_t value);
void DS_MapAddDouble(int32_t map, const char* key, double value);
void DS_MapAddInt64(int32_t map, const char* key, int64_t value);
void DS_MapAddString(int32_t map, const char* key, const char* text);
void DS_MapAddList(int32_t map, const char* key, int32_t list);  // added and marked as an owned list

// As ds_queue_dequeue and ds_queue_size; a negative index does nothing (size 0) in silence.
// `out` holds nothing on entry and receives the dequeued value or undefined.
void DS_QueueDequeue(int32_t queue, ScriptValue& out);
int32_t DS_QueueSize(int32_t queue);
