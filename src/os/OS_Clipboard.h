// The system clipboard's text, in UTF-8. Provides: whether text is there, reading it, replacing
// it, emptying it. Cannot: other formats than text.
//
// SDL keeps the clipboard in its video subsystem, which is started on first use and stopped by
// OS_Clipboard_Shutdown. Without a display (no video driver starts) every call answers as an empty
// clipboard that cannot be written; under the offscreen driver SDL keeps the text in the process.
#pragma once
#include <string>

// False when no clipboard could be reached: the reads then give "no text" and writes do nothing.
bool OS_Clipboard_Available();
bool OS_Clipboard_HasText();
// The text, or nothing (false) when there is none or the clipboard cannot be reached.
bool OS_Clipboard_GetText(std::string& text);
// Empties the clipboard and, for a non-empty text, puts the text on it. False when the clipboard
// cannot be reached (then it is left alone).
bool OS_Clipboard_SetText(const char* text);
// Stops the video subsystem if the clipboard started it: the module's reset.
void OS_Clipboard_Shutdown();
