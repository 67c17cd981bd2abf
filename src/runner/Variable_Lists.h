// The builtin variables the runner registers: the instance list (x, speed, alarm, ...) and then the
// global list (room, score, mouse_x, ...). A variable's id is its position in the table, which
// compiled code, bytecode and the debugger rely on, so both lists register in one fixed order.
#pragma once
#include <string>

// Empties the table and registers both lists, the instance list first; the global list ends with
// the platform's own variables. Called at each pass of the start-up loop, before the image is read.
void Variable_BuiltIn_Init();

// working_directory: taken from the game file's path on the first call only (up to and including
// its last '/', else its last '\'; empty without one), announced on the console.
void Variable_SetWorkingDirectory(const char* gamePath);
const std::string& Variable_GetWorkingDirectory();
// Forgets the working directory, so that the next call sets it again (tests).
void Variable_ResetWorkingDirectory();

// ---- the parts of the lists, in the order Variable_BuiltIn_Init registers them ----
void Variable_RegisterInstanceList();
void Variable_RegisterInstancePhysics();
void Variable_RegisterGlobalList();
void Variable_RegisterRoomFields();
void Variable_RegisterGlobalState();
