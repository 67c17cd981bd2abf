// Lends the remote debugger's structure dump the rooms and time lines, which sit above it.
#pragma once

void Runner_InstallDebugStructure();
