// Until start-up lands, the entry only reports that there is no game to play.
#include "runner/Runner_Main.h"

#include <cstdio>

#include "os/OS_Exit.h"

int Runner_Main(int, char**, const GameCodeLinkInfo*) {
    std::printf("No game is present to run.\n");
    OS_FlushAtExit();
    return 0;
}
