// The ini_* builtins, registered by the file family in its order (File_RegisterFunctions).
#pragma once

void Ini_RegisterFunctions();
