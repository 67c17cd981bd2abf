// `runner`: plays "data.win" beside it or the file named by -game.
#include "core/MemoryManager.h"
#include "os/OS_Memory.h"
#include "runner/Runner_Main.h"

int main(int argc, char** argv) {
    OS_Memory_Configure();
    MemoryManager_Init(argc, argv);
    return Runner_Main(argc, argv, nullptr);
}
