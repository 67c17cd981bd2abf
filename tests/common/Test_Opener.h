// A stand-in desktop opener for tests that open URLs and files: while the object lives, PATH
// leads to an "xdg-open" that appends to a log its argument count and then each argument in
// brackets, one per line.
#pragma once
#include <sys/stat.h>

#include <string>

#include "common/Test_Support.h"
#include "os/OS_Clock.h"
#include "os/Test_OSEnv.h"

namespace qxtest {

class StandInOpener {
public:
    StandInOpener() {
        // One write per run, so that openers started close together never interleave their lines.
        const char* script =
            "#!/bin/sh\n"
            "record=$(printf '%s\\n' \"$#\"; printf '[%s]\\n' \"$@\")\n"
            "printf '%s\\n' \"$record\" >> \"$QX_OPEN_LOG\"\n";
        WriteFile(bin_.File("xdg-open"), script);
        chmod(bin_.File("xdg-open").c_str(), 0755);
    }

    // Waits (the opener runs in the background) until the log holds `expected`; the log then.
    std::string LogOnceItHas(const std::string& expected) const {
        std::string log;
        for (int i = 0; i < 500 && log.find(expected) == std::string::npos; ++i) {
            OS_SleepMicros(20000);
            log = ReadFile(log_.File("log"));
        }
        return log;
    }

private:
    TempDir bin_, log_;
    std::string path_ = bin_.Path() + ":/usr/bin:/bin";
    ScopedEnv pathEnv_{"PATH", path_.c_str()};
    ScopedEnv logEnv_{"QX_OPEN_LOG", log_.File("log").c_str()};
};

}  // namespace qxtest
