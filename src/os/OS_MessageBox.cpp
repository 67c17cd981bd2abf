// Message boxes through SDL2, which needs no window of ours and works before SDL is started.
// Cannot: show a box without a display, or keep a box above every other window. Without a display,
// under the offscreen and dummy video drivers (tests, CI), or when SDL fails, the caption and text
// go to stderr instead, so nothing ever waits for a user who cannot answer.
#include "os/OS_MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] != '\0';
}

// SDL_VIDEODRIVER may list several drivers; any headless one among them means nobody is watching.
bool NamesHeadlessDriver(const char* drivers) {
    return std::strstr(drivers, "offscreen") != nullptr || std::strstr(drivers, "dummy") != nullptr;
}

// "caption: text", or the text alone under an empty caption.
void PrintMessage(const char* caption, const char* text) {
    if (caption[0] == '\0') std::fprintf(stderr, "%s\n", text);
    else std::fprintf(stderr, "%s: %s\n", caption, text);
}
}  // namespace

bool OS_CanShowMessageBoxes() {
    const char* drivers = std::getenv("SDL_VIDEODRIVER");
    if (drivers && drivers[0] != '\0') return !NamesHeadlessDriver(drivers);
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

void OS_ShowMessageBox(const char* caption, const char* text) {
    caption = caption ? caption : "";
    text = text ? text : "";
    bool shown = OS_CanShowMessageBoxes() &&
                 SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr) == 0;
    if (!shown) PrintMessage(caption, text);
}
