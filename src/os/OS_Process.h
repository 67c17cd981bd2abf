// Starting other programs: always with an argument vector through posix_spawnp, never through a
// shell, so no text handed to these functions is ever read as a command.
// Cannot: show or hide the child's window, give the child any of our open files beyond standard
// input and output, or tell whether the desktop opener found an application for what it was given.
#pragma once
#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct OS_LaunchOptions {
    std::string directory;     // the child's working directory; empty keeps ours
    bool wait = false;         // return only when the child has ended
    void (*pump)() = nullptr;  // while waiting, called about every 50 ms to keep the window answering
};

struct OS_LaunchResult {
    bool started = false;  // false: empty vector, program not found or not executable, bad directory
    int exitCode = -1;     // after a wait: the exit status, or 128 + the signal that ended the child
};

// Runs argv[0] (searched on PATH when it holds no '/') with `argv` as its argument vector. A child
// that is not waited for is reaped in the background, so it never lingers as a zombie.
OS_LaunchResult OS_LaunchProgram(const std::vector<std::string>& argv, const OS_LaunchOptions& options = {});

// A child whose standard output comes to us through a pipe, for programs that answer by printing
// (the dialog programs). Polled without blocking; the child is ours until it has ended: dropping
// the object before then ends the child (SIGTERM) and reaps it.
class OS_ChildProcess {
public:
    // The output kept; more is read and dropped, so a chatty child never blocks on a full pipe.
    static constexpr size_t kMaxOutput = size_t{1} << 20;

    OS_ChildProcess(pid_t pid, int outputFd) : pid_(pid), outputFd_(outputFd) {}
    ~OS_ChildProcess();
    OS_ChildProcess(const OS_ChildProcess&) = delete;
    OS_ChildProcess& operator=(const OS_ChildProcess&) = delete;

    // Reads what output there is; true once the child has ended and its output is complete.
    bool Poll();
    // The exit status, or 128 + the signal that ended the child; -1 before the end.
    int ExitCode() const { return exitCode_; }
    const std::string& Output() const { return output_; }

private:
    void ReadAvailable();
    pid_t pid_;
    int outputFd_;
    bool ended_ = false;
    int exitCode_ = -1;
    std::string output_;
};

// Starts argv as OS_LaunchProgram does, its standard output led into a pipe; null when it could
// not start.
std::unique_ptr<OS_ChildProcess> OS_StartProgramWithOutput(const std::vector<std::string>& argv);
// Starts argv and waits for it, calling `pump` about every 50 ms (when given); the child's exit
// code and output. exitCode is -1 and started false when it could not start.
struct OS_ProgramOutput {
    bool started = false;
    int exitCode = -1;
    std::string output;
};
OS_ProgramOutput OS_RunProgramForOutput(const std::vector<std::string>& argv, void (*pump)() = nullptr);

// Splits an argument text written for the other platform's command lines: blanks and tabs separate
// arguments, double quotes group them, and backslashes escape a double quote (2n backslashes and a
// quote give n backslashes and group; 2n+1 give n backslashes and a literal quote). Nothing else
// is special: no variables, globs or redirections.
std::vector<std::string> OS_SplitArguments(std::string_view text);

// Whether OS_OpenURL accepts the URL: an http, https or mailto URL (scheme in any case) without
// control characters.
bool OS_IsOpenableURL(std::string_view url);
// Hands an accepted URL to the desktop opener (xdg-open) as one argument. True when the opener
// started.
bool OS_OpenURL(std::string_view url);

// Whether the path names a regular file that we may run (an execute bit that applies to us).
bool OS_IsRunnableFile(const std::string& path);

// Whether OS_OpenFile accepts the file: an existing regular file, not one with an execute bit nor a
// ".desktop" entry, which a desktop may run rather than show.
bool OS_IsOpenableFile(const std::string& path);
// Opens an accepted file with the desktop's application for it, passing its absolute path. True
// when the opener started.
bool OS_OpenFile(const std::string& path);
