// uname(2), the locale variables, the machine-id files and SDL's display DPI.
#include "os/OS_System.h"

#include <SDL.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>

namespace {
// The first line of a file, or the empty text.
std::string FirstLine(const char* path) {
    // A file that cannot be opened makes getline fail and leaves the line empty, so callers need
    // only one check.
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}
}  // namespace

std::optional<std::string> OS_KernelRelease() {
    utsname name{};
    if (uname(&name) != 0) return std::nullopt;
    return std::string(name.release);
}

std::string OS_UserLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable that is set but empty counts as unset, and the next one is tried.
        if (value && *value) return value;
    }
    return "";
}

std::string OS_MachineId() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::string id = FirstLine(path);
        // An empty first line also leads on to the second path.
        if (!id.empty()) return id;
    }
    return "";
}

bool OS_DisplayDpi(float& x, float& y) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    float diagonal = 0, horizontal = 0, vertical = 0;
    // Written as !(value > 0) so that NaN is refused as well as zero. x and y are written only on
    // success.
    if (SDL_GetDisplayDPI(0, &diagonal, &horizontal, &vertical) != 0 || !(horizontal > 0) || !(vertical > 0))
        return false;
    x = horizontal;
    y = vertical;
    return true;
}
