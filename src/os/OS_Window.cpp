// SDL2 event pump. SDL's event subsystem needs no window and no video driver; starting it also
// makes SIGINT and SIGTERM arrive as SDL_QUIT, which is how a headless runner is asked to stop.
#include "os/OS_Window.h"

#include <SDL.h>

#include "os/OS_Files.h"

namespace {
bool g_quitPosted = false;
bool g_started = false;
}  // namespace

bool OS_Window_InitEvents() {
    if (g_started) return true;
    // SDL takes SIGINT and SIGTERM only while nobody handles them.
    OS_Files_ReleaseSignals();
    g_started = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    return g_started;
}

OS_WindowMessage OS_Window_NextMessage() {
    if (g_quitPosted) {
        g_quitPosted = false;
        return OS_WindowMessage::Quit;
    }
    if (!g_started) return OS_WindowMessage::None;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) return OS_WindowMessage::Quit;
    }
    return OS_WindowMessage::None;
}

void OS_Window_PostQuit() { g_quitPosted = true; }

bool OS_Window_QuitPending() {
    if (g_quitPosted) return true;
    if (!g_started) return false;
    SDL_PumpEvents();
    return SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
}

void OS_Window_FlushQuit() {
    g_quitPosted = false;
    if (!g_started) return;
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_QUIT);
}

void OS_Window_Shutdown() {
    if (g_started) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    g_started = false;
    g_quitPosted = false;
}
