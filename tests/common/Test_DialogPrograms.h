// Stand-in "zenity" and "kdialog" for tests of dialogs: while the object lives, PATH leads to them
// and nowhere else, so the machine's own dialog programs can neither answer nor be found (the
// stand-ins set the system folders for themselves). Each run appends to a log, in one write, the
// length of its argument vector and then each argument, its own name first, in brackets, one per
// line; then it prints QX_DIALOG_OUTPUT and exits with QX_DIALOG_EXIT (0 when unset), both as they
// were when it started. A run whose arguments hold "HOLD" first waits until Release() is called.
#pragma once
#include <sys/stat.h>

#include <string>

#include "common/Test_Support.h"
#include "os/Test_OSEnv.h"

namespace qxtest {

class StandInDialogPrograms {
public:
    explicit StandInDialogPrograms(bool zenity = true, bool kdialog = true) {
        const char* script =
            "#!/bin/sh\n"
            "PATH=/usr/bin:/bin\n"
            "record=$(printf '%s\\n' $(($# + 1)); printf '[%s]\\n' \"${0##*/}\" \"$@\")\n"
            "printf '%s\\n' \"$record\" >> \"$QX_DIALOG_LOG\"\n"
            "case \"$*\" in *HOLD*) while [ ! -e \"$QX_DIALOG_RELEASE\" ]; do sleep 0.02; done;; esac\n"
            "printf '%s' \"$QX_DIALOG_OUTPUT\"\n"
            "exit \"${QX_DIALOG_EXIT:-0}\"\n";
        for (const char* name : {"zenity", "kdialog"}) {
            if ((name[0] == 'z' && !zenity) || (name[0] == 'k' && !kdialog)) continue;
            WriteFile(bin_.File(name), script);
            chmod(bin_.File(name).c_str(), 0755);
        }
    }

    std::string Log() const { return ReadFile(log_.File("log")); }
    void ClearLog() const { WriteFile(log_.File("log"), ""); }
    void Release() const { WriteFile(log_.File("release"), ""); }

private:
    TempDir bin_, log_;
    ScopedEnv pathEnv_{"PATH", bin_.Path().c_str()};
    ScopedEnv logEnv_{"QX_DIALOG_LOG", log_.File("log").c_str()};
    ScopedEnv releaseEnv_{"QX_DIALOG_RELEASE", log_.File("release").c_str()};
};

// The log's record of one run with these arguments.
inline std::string DialogRecord(const std::vector<std::string>& argv) {
    std::string record = std::to_string(argv.size()) + "\n";
    for (const std::string& a : argv) record += "[" + a + "]\n";
    return record;
}

}  // namespace qxtest
