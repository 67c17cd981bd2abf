// Lends the debugger's frame-state reads the running bytecode: the current frame and its call
// records, with code addresses in the link's form.
#pragma once

void Runner_InstallDebugStateHooks();
