// Every test program runs with XDG data and config homes of its own: a temporary folder set before
// main and removed when the program ends, so that no fixture, and no runner a test starts, ever
// writes into the user's real home. Nor does a gamepad plugged into the machine reach a test: only
// the virtual ones the tests plug in are listed. Linked into each test program on its own (it is referenced by
// nothing, so a static library would drop it).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "os/OS_Joystick.h"

namespace {
class PrivateHomes {
public:
    PrivateHomes() {
        std::string folder = (std::filesystem::temp_directory_path() / "qxhome-XXXXXX").string();
        if (!mkdtemp(folder.data())) std::abort();
        path_ = folder;
        owner_ = getpid();
        setenv("XDG_DATA_HOME", (path_ + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (path_ + "/config").c_str(), 1);
        OS_Joystick_SeeOnlyVirtual(true);
    }
    ~PrivateHomes() {
        // A forked child (a death test) leaves the folder to its parent.
        if (getpid() != owner_) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    PrivateHomes(const PrivateHomes&) = delete;
    PrivateHomes& operator=(const PrivateHomes&) = delete;

private:
    std::string path_;
    pid_t owner_ = 0;
};

const PrivateHomes g_homes;
}  // namespace
