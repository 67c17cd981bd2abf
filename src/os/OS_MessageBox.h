// Modal message boxes for fatal conditions (out of memory, start-up failures).
#pragma once

// Shows `text` under `caption` and waits for the user. Without a display, under a headless video
// driver, or when no box can be shown, it prints "caption: text" (the text alone under an empty
// caption) to stderr and returns at once.
void OS_ShowMessageBox(const char* caption, const char* text);
// Whether anyone can see a box: a display is named and the video driver is not a headless one
// (offscreen, dummy). Dialogs that would wait for an answer ask this first.
bool OS_CanShowMessageBoxes();
