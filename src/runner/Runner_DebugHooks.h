// Installs the remote debugger's hooks into the interpreter, and the interpreter's and the
// runner's into the debugger, and takes the command line's wait-at-start.
#pragma once

void Runner_InstallDebugHooks();
