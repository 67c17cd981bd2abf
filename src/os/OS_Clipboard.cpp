// The clipboard through SDL2. Starting the video subsystem is reference-counted by SDL, so the
// window's own start and stop are not disturbed by ours.
#include "os/OS_Clipboard.h"

#include <SDL.h>

namespace {
enum class VideoState { NotTried, Started, Failed };
VideoState g_video = VideoState::NotTried;

bool EnsureVideo() {
    if (g_video == VideoState::NotTried) {
        g_video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? VideoState::Started : VideoState::Failed;
    }
    return g_video == VideoState::Started;
}
}  // namespace

bool OS_Clipboard_Available() { return EnsureVideo(); }

bool OS_Clipboard_HasText() { return EnsureVideo() && SDL_HasClipboardText() == SDL_TRUE; }

bool OS_Clipboard_GetText(std::string& text) {
    if (!OS_Clipboard_HasText()) return false;
    char* held = SDL_GetClipboardText();
    if (!held) return false;
    text.assign(held);
    SDL_free(held);
    return true;
}

bool OS_Clipboard_SetText(const char* text) {
    if (!EnsureVideo()) return false;
    // An empty text is how SDL empties the clipboard.
    return SDL_SetClipboardText(text ? text : "") == 0;
}

void OS_Clipboard_Shutdown() {
    if (g_video == VideoState::Started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_video = VideoState::NotTried;
}
