// `typewords`: the runner with the game's compiled code and data image linked in.
#include "core/MemoryManager.h"
#include "runner/Runner_Main.h"

int main(int argc, char** argv) {
    MemoryManager_Init(argc, argv);
    return Runner_Main(argc, argv, nullptr);
}
