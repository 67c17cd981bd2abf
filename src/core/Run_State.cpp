/*
 * Keeps the run flags as plain globals and drains the window's queue in one call. A quit clears
 * Run_Running and ends that pump at once, so messages behind it are not fetched by it.
 */
#include "core/Run_State.h"

#include "os/OS_Window.h"

int32_t New_Room = NEW_ROOM_NONE;
bool Runner_ReturnGame = false;
bool Run_Running = false;
bool Run_AutomaticDraw = true;

void Runner_PostQuit() { OS_Window_PostQuit(); }
bool Runner_QuitPosted() { return OS_Window_QuitPending(); }

namespace {
Runner_MessageHandler g_messageHandler = nullptr;
}  // namespace

void Runner_SetMessageHandler(Runner_MessageHandler handler) { g_messageHandler = handler; }

void Runner_ProcessMessages() {
    for (;;) {
        const OS_WindowMessage message = OS_Window_NextMessage();
        if (message.kind == OS_MessageKind::None) return;
        if (message.kind == OS_MessageKind::Quit) {
            Run_Running = false;
            return;
        }
        if (g_messageHandler) g_messageHandler(message);
    }
}

void RunState_Reset() {
    New_Room = NEW_ROOM_NONE;
    Runner_ReturnGame = false;
    Run_Running = false;
    Run_AutomaticDraw = true;
    // The posted quit lives in the window layer, not in these globals; left there, it would end
    // the next run at its first pump.
    OS_Window_FlushQuit();
}
