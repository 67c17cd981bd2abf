// The modal "Code Error" dialog of runtime errors.
#pragma once

// Shows the error text with the buttons Abort, Continue (only when `allowContinue`) and Copy,
// which puts the text on the clipboard and shows the dialog again. Returns 1 for Abort, 0 for
// Continue, and -1 when no dialog can be shown (no display, a headless video driver, or a
// failure); the text then goes to stderr and nothing waits for a user.
int OS_ErrorDialog_Show(const char* text, bool allowContinue);
