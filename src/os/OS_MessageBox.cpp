// Temporary printing implementation; the SDL message box replaces this file.
#include "os/OS_MessageBox.h"

#include <cstdio>

void OS_ShowMessageBox(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
}
