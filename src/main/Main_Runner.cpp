// `runner`: plays "data.win" beside it or the file named by -game.
#include "core/MemoryManager.h"
#include "runner/Runner_Main.h"

int main(int argc, char** argv) {
    MemoryManager_Init(argc, argv);
    return Runner_Main(argc, argv, nullptr);
}
