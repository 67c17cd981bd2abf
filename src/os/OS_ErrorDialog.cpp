// The error dialog as an SDL2 message box, the least that offers the choices the error report
// needs. Cannot: scroll a long text, or clear it (the full dialog of the input layer will).
// Without a display, under the offscreen and dummy video drivers (tests, CI), or when SDL fails,
// the text goes to stderr instead and the call returns at once.
#include "os/OS_ErrorDialog.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "os/OS_MessageBox.h"

namespace {
enum Button { kAbort = 1, kContinue = 0, kCopy = 2 };

// The message box breaks lines at LF; the CR of each CR LF would show as a stray glyph.
std::string WithoutCarriageReturns(const char* text) {
    std::string shown;
    for (const char* p = text; *p; ++p) {
        if (*p != '\r') shown += *p;
    }
    return shown;
}

// The clipboard lives in the video subsystem, which the message box alone does not start.
void CopyToClipboard(const char* text) {
    const bool started = SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_SetClipboardText(text);
    if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The pressed button, or -1 when the box could not be shown. Closing the box without a button
// shows it again: the dialog ends only through Abort or Continue.
int RunBox(const std::string& shown, bool allowContinue) {
    const SDL_MessageBoxButtonData withContinue[] = {
        {0, kCopy, "Copy"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kContinue, "Continue"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kAbort, "Abort"},
    };
    const SDL_MessageBoxButtonData abortOnly[] = {
        {0, kCopy, "Copy"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kAbort, "Abort"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_ERROR;
    box.title = "Code Error";
    box.message = shown.c_str();
    box.buttons = allowContinue ? withContinue : abortOnly;
    box.numbuttons = allowContinue ? 3 : 2;
    int pressed = -1;
    do {
        if (SDL_ShowMessageBox(&box, &pressed) != 0) return -1;
    } while (pressed < 0);
    return pressed;
}
}  // namespace

int OS_ErrorDialog_Show(const char* text, bool allowContinue) {
    text = text ? text : "";
    if (OS_CanShowMessageBoxes()) {
        const std::string shown = WithoutCarriageReturns(text);
        int pressed;
        while ((pressed = RunBox(shown, allowContinue)) == kCopy) CopyToClipboard(text);
        if (pressed >= 0) return pressed;
    }
    std::fprintf(stderr, "Code Error: %s\n", text);
    return -1;
}
