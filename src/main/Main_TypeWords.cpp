// `typewords`: the runner with the game's compiled code and data image linked in.
#include "core/Code_LinkInfo.h"
#include "core/MemoryManager.h"
#include "game/Game_Link.h"
#include "main/Main_GameServices.h"
#include "os/OS_Memory.h"
#include "runner/Runner_Main.h"

int main(int argc, char** argv) {
    OS_Memory_Configure();
    MemoryManager_Init(argc, argv);
    Main_InstallGameServices();
    GameCodeLinkInfo link{};
    GameCode_GetLinkInfo(link);
    return Runner_Main(argc, argv, &link);
}
