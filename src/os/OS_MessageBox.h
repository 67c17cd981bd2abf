// Modal message boxes for fatal conditions (out of memory, start-up failures).
#pragma once

// Shows `text` under `caption` and waits for the user; without a display it prints both to stderr.
void OS_ShowMessageBox(const char* caption, const char* text);
