// Joins the debugger's watches (networking) to the bytecode interpreter.
#pragma once

void Runner_InstallDebugWatch();
