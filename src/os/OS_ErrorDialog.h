// The modal "Code Error" dialog of runtime errors.
#pragma once
#include <string>
#include <vector>

enum OS_ErrorDialogButton { kErrorAbort = 1, kErrorIgnore = 0, kErrorCopy = 2, kErrorClear = 3 };

// Shows the error text with the buttons Abort, Ignore (only when `allowIgnore`), Copy, which puts
// the text on the clipboard, and Clear, which empties what the dialog shows and holds, so that a
// later Copy does nothing; Copy and Clear keep the dialog up, and Escape does not close it. The
// text also goes to stderr. Returns 1 for Abort, 0 for Ignore, and -1 when no dialog can be shown
// (no display, a headless video driver, or a failure), at once.
int OS_ErrorDialog_Show(const char* text, bool allowIgnore);

// What the dialog shows at one moment, for the test seam below.
struct OS_ErrorDialogScreen {
    std::string text;
    std::vector<OS_ErrorDialogButton> buttons;
};
// Test seam: while set, `press` stands in for the user in front of the box, and is asked for a
// button each time the dialog is shown (-1: the box failed). Null restores the real box.
using OS_ErrorDialogPresser = int (*)(const OS_ErrorDialogScreen& screen);
void OS_ErrorDialog_SetPresser(OS_ErrorDialogPresser press);
