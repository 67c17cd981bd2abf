// Running a built program (runner, typewords) as its own process, the way a person starts it.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/Test_Support.h"

namespace qxtest {

// Started in `folder`, which becomes its working folder; -1 when it could not be started.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& folder);
// Whether the file came to hold the text within the time.
bool WaitForText(const std::string& path, const std::string& text, std::chrono::seconds limit);
// Runs the program headless in `folder` until it has run frames for a while (or, given a count,
// recorded that many frames), then asks it to stop (a SIGTERM, which arrives as the window
// system's quit); expects it to end with code 0. The debug console's log.
std::string RunAndStop(const std::vector<std::string>& arguments, const std::string& folder, int framesAtLeast = 0);
// Waits for the started program to end, at most `limit`, and kills it after that; true, with its
// wait status, when it ended by itself.
bool WaitForEnd(pid_t pid, std::chrono::seconds limit, int& status);
// Runs the program headless in `folder` until it ends by itself, for a game that ends itself or
// fails; one still running after 90 seconds is killed. Its exit code, or -1 when it was killed
// or ended by a signal.
int RunToItsEnd(const std::vector<std::string>& arguments, const std::string& folder);

// A headless run to its end, for programs that end by themselves.
struct Finished {
    int status = -1;     // as waitpid gives it; -1 when the run had to be killed
    std::string logs;    // "-output" and "-debugoutput"
    std::string errors;  // the error stream
};
// Runs the program headless in `dir` to its end (killed after a generous wait), with its consoles'
// logs and its error stream in files of `dir`.
Finished RunToEnd(std::vector<std::string> arguments, const TempDir& dir);

}  // namespace qxtest
