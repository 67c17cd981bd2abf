// The runtime error dialog as the error report opens it.
#pragma once

// Lets pending window messages (the end of a switch out of full screen the report made) be
// handled first, twice with a pause of 100 ms, then shows the "Code Error" dialog of the OS layer:
// 1 for Abort, 0 for Ignore, -1 when no dialog could be shown. Nobody can see a dialog without a
// display or under a headless video driver: then there is no pause.
int ErrorDialog_Show(const char* text, bool allowIgnore);
