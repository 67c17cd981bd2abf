// The error dialog as a message box with buttons, the least that offers the choices the error
// report needs. Cannot: scroll a long text. Without a display, under the offscreen and dummy video
// drivers (tests, CI), or when SDL fails, the call returns at once; the text is on stderr anyway.
#include "os/OS_ErrorDialog.h"

#include <cstdio>

#include "os/OS_Clipboard.h"
#include "os/OS_Dialogs.h"

namespace {
OS_ErrorDialogPresser g_presser = nullptr;

// The message box breaks lines at LF; the CR of each CR LF would show as a stray glyph.
std::string WithoutCarriageReturns(const std::string& text) {
    std::string shown;
    for (char c : text) {
        if (c != '\r') shown += c;
    }
    return shown;
}

const char* Label(OS_ErrorDialogButton button) {
    switch (button) {
        case kErrorAbort: return "Abort";
        case kErrorIgnore: return "Ignore";
        case kErrorCopy: return "Copy";
        case kErrorClear: return "Clear";
    }
    return "";
}

int Press(const OS_ErrorDialogScreen& screen) {
    if (g_presser) return g_presser(screen);
    std::vector<OS_BoxButton> buttons;
    for (OS_ErrorDialogButton b : screen.buttons) buttons.push_back({b, Label(b)});
    return OS_ShowButtonBox(true, "Code Error", WithoutCarriageReturns(screen.text).c_str(), buttons);
}
}  // namespace

int OS_ErrorDialog_Show(const char* text, bool allowIgnore) {
    std::string held = text ? text : "";
    std::fprintf(stderr, "Code Error: %s\n", held.c_str());
    OS_ErrorDialogScreen screen{held, {kErrorAbort}};
    if (allowIgnore) screen.buttons.push_back(kErrorIgnore);
    screen.buttons.insert(screen.buttons.end(), {kErrorCopy, kErrorClear});
    bool cleared = false;
    for (;;) {
        const int pressed = Press(screen);
        if (pressed == kErrorAbort || pressed < 0) return pressed;
        if (pressed == kErrorIgnore && allowIgnore) return kErrorIgnore;
        if (pressed == kErrorCopy && !cleared) OS_Clipboard_SetText(held.c_str());
        if (pressed == kErrorClear) {
            cleared = true;
            held.clear();
            screen.text = " ";
        }
    }
}

void OS_ErrorDialog_SetPresser(OS_ErrorDialogPresser press) { g_presser = press; }
