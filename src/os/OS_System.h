// What the system says about itself: the kernel's version, the user's locale, the machine's
// identifier and the screen's density.
// Cannot: name video adapters or their drivers (the graphics device knows its own), or tell the
// user's country apart from the locale's territory.
#pragma once
#include <optional>
#include <string>

// The kernel's release text ("6.1.0-13-amd64"); none when uname fails.
std::optional<std::string> OS_KernelRelease();

// The locale that the user's messages are shown in, as POSIX looks it up for LC_MESSAGES: the
// first non-empty of LC_ALL, LC_MESSAGES and LANG ("de_AT.UTF-8"); empty when none is set.
std::string OS_UserLocale();

// The machine's identifier: the first line of /etc/machine-id, else of D-Bus's copy of it; empty
// when neither can be read. It identifies the machine to every program, so callers that hand it
// on mix it with something of their own first.
std::string OS_MachineId();

// The dots per inch of the first display, horizontally and vertically; false when there is no
// display to ask (no video subsystem running, or a driver that does not know).
bool OS_DisplayDpi(float& x, float& y);
