// Test hooks of the saves below a root (OS_PendingFile in OS_Files.h). A save's syncs and its
// rename, and the syncs that put new folders on disk, go through a table of calls that tests swap:
// to see which calls are made and in what order, and, for fuzzing, to leave the syncs out, since
// each waits on the disk. The game never swaps them.
#pragma once

struct OS_DurableCalls {
    int (*sync)(int fd);
    int (*renameAt)(int fromFolder, const char* from, int toFolder, const char* to);
};

void OS_FilesBelow_SetDurableCalls(const OS_DurableCalls& calls);
// Back to the system's fsync and renameat.
void OS_FilesBelow_Reset();
