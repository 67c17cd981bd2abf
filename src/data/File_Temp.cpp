/*
 * Keeps the temporary folder's name in one shared string, filled at start-up and emptied at
 * shut-down.
 */
#include "data/File_Temp.h"

#include "os/OS_Files.h"

namespace {
std::string& TempName() {
    static std::string name;
    return name;
}
}  // namespace

void File_InitTempDirectory() { TempName() = OS_TempDirectory(); }

const std::string& File_GetTempDirectory() { return TempName(); }

void File_DeleteTempDirectory() {
    OS_Files_Shutdown();
    TempName().clear();
}
