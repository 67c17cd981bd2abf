// posix_spawnp with a cleared signal state and every descriptor above 2 closed in the child; the
// desktop opener is xdg-open. Children not waited for are reaped by a small detached thread each.
#include "os/OS_Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <thread>

#include "os/OS_Clock.h"
#include "os/OS_Memory.h"

extern char** environ;

namespace {
constexpr int64_t kWaitPollMicros = 50000;

// Owns the spawn attributes and file actions for one launch.
class SpawnSetup {
public:
    // `outputFd`, when not -1, becomes the child's standard output.
    explicit SpawnSetup(const std::string& directory, int outputFd = -1) {
        posix_spawnattr_init(&attr_);
        posix_spawn_file_actions_init(&actions_);
        // The child starts with default signal handling and nothing blocked, whatever we changed.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setsigdefault(&attr_, &all);
        posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        if (outputFd >= 0) posix_spawn_file_actions_adddup2(&actions_, outputFd, STDOUT_FILENO);
        posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
        if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions_, directory.c_str());
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attr_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    bool Spawn(const std::vector<std::string>& argv, pid_t* pid) const {
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        return posix_spawnp(pid, args[0], &actions_, &attr_, args.data(), environ) == 0;
    }

private:
    posix_spawnattr_t attr_;
    posix_spawn_file_actions_t actions_;
};

// A NUL inside an argument would silently cut it short in the child.
bool IsLaunchable(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return false;
    for (const std::string& a : argv) {
        if (a.find('\0') != std::string::npos) return false;
    }
    return true;
}

int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Returns the child's status once it has ended; -1 if it cannot be waited for.
int WaitFor(pid_t pid, void (*pump)()) {
    int status = 0;
    for (;;) {
        pid_t r = waitpid(pid, &status, pump ? WNOHANG : 0);
        if (r == pid) return ExitCodeOf(status);
        if (r == -1 && errno != EINTR) return -1;
        if (r == 0) {
            pump();
            OS_SleepMicros(kWaitPollMicros);
        }
    }
}

void ReapInBackground(pid_t pid) {
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {}
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the child stays a zombie until we exit; nothing else is lost.
    }
}

bool HasAcceptedScheme(std::string_view url) {
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon + 1 == url.size()) return false;
    std::string scheme(url.substr(0, colon));
    for (const char* accepted : {"http", "https", "mailto"}) {
        if (strcasecmp(scheme.c_str(), accepted) == 0) return true;
    }
    return false;
}

bool HasControlCharacters(std::string_view text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) return true;
    }
    return false;
}

bool EndsWithNoCase(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() &&
           strcasecmp(text.c_str() + text.size() - tail.size(), std::string(tail).c_str()) == 0;
}

bool StartOpener(const std::string& target) { return OS_LaunchProgram({"xdg-open", target}).started; }

// The absolute path of a file the opener may be given; none for a missing file, a directory, or a
// file a desktop may run.
std::optional<std::string> OpenableFile(const std::string& path) {
    if (path.empty() || HasControlCharacters(path)) return std::nullopt;
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return std::nullopt;
    std::string absolute = resolved;
    std::free(resolved);
    struct stat st{};
    if (stat(absolute.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const bool runnable = (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 || EndsWithNoCase(absolute, ".desktop");
    if (runnable) return std::nullopt;
    return absolute;
}
}  // namespace

OS_ChildProcess::~OS_ChildProcess() {
    if (!ended_) {
        kill(pid_, SIGTERM);
        int status = 0;
        while (waitpid(pid_, &status, 0) == -1 && errno == EINTR) {}
    }
    if (outputFd_ >= 0) close(outputFd_);
    OS_WipeText(output_);
}

void OS_ChildProcess::ReadAvailable() {
    char chunk[4096];
    while (outputFd_ >= 0) {
        const ssize_t n = read(outputFd_, chunk, sizeof chunk);
        if (n > 0) {
            output_.append(chunk, std::min(static_cast<size_t>(n), kMaxOutput - std::min(kMaxOutput, output_.size())));
            continue;
        }
        if (n == -1 && errno == EINTR) continue;
        if (n == 0 || errno != EAGAIN) {
            // The end of the output (or a broken pipe): nothing more will come.
            close(outputFd_);
            outputFd_ = -1;
        }
        return;
    }
}

bool OS_ChildProcess::Poll() {
    if (ended_) return true;
    ReadAvailable();
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == 0 || (r == -1 && errno == EINTR)) return false;
    ended_ = true;
    exitCode_ = r == pid_ ? ExitCodeOf(status) : -1;
    // What the child wrote just before it ended is still in the pipe; a grandchild holding the
    // pipe open must not keep us waiting, so this last read takes only what is there.
    ReadAvailable();
    return true;
}

std::unique_ptr<OS_ChildProcess> OS_StartProgramWithOutput(const std::vector<std::string>& argv) {
    if (!IsLaunchable(argv)) return nullptr;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return nullptr;
    pid_t pid = 0;
    const bool spawned = SpawnSetup("", fds[1]).Spawn(argv, &pid);
    close(fds[1]);
    if (!spawned) {
        close(fds[0]);
        return nullptr;
    }
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    return std::make_unique<OS_ChildProcess>(pid, fds[0]);
}

OS_ProgramOutput OS_RunProgramForOutput(const std::vector<std::string>& argv, void (*pump)()) {
    OS_ProgramOutput result;
    std::unique_ptr<OS_ChildProcess> child = OS_StartProgramWithOutput(argv);
    if (!child) return result;
    result.started = true;
    while (!child->Poll()) {
        if (pump) pump();
        OS_SleepMicros(kWaitPollMicros / 5);
    }
    result.exitCode = child->ExitCode();
    result.output = child->Output();
    return result;
}

OS_LaunchResult OS_LaunchProgram(const std::vector<std::string>& argv, const OS_LaunchOptions& options) {
    OS_LaunchResult result;
    if (!IsLaunchable(argv)) return result;
    pid_t pid = 0;
    if (!SpawnSetup(options.directory).Spawn(argv, &pid)) return result;
    result.started = true;
    if (options.wait) {
        result.exitCode = WaitFor(pid, options.pump);
    } else {
        ReapInBackground(pid);
    }
    return result;
}

std::vector<std::string> OS_SplitArguments(std::string_view text) {
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false, quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument) args.push_back(std::move(current));
            current.clear();
            inArgument = false;
            continue;
        }
        inArgument = true;
        if (c == '\\') {
            size_t next = text.find_first_not_of('\\', i);
            size_t count = (next == std::string_view::npos ? text.size() : next) - i;
            bool beforeQuote = next != std::string_view::npos && text[next] == '"';
            current.append(beforeQuote ? count / 2 : count, '\\');
            i += count - 1;
            if (beforeQuote && count % 2 == 1) {
                current.push_back('"');
                ++i;
            }
        } else if (c == '"') {
            quoted = !quoted;
        } else {
            current.push_back(c);
        }
    }
    if (inArgument) args.push_back(std::move(current));
    return args;
}

bool OS_IsOpenableURL(std::string_view url) { return HasAcceptedScheme(url) && !HasControlCharacters(url); }

bool OS_OpenURL(std::string_view url) { return OS_IsOpenableURL(url) && StartOpener(std::string(url)); }

bool OS_IsRunnableFile(const std::string& path) {
    struct stat st{};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool OS_IsOpenableFile(const std::string& path) { return OpenableFile(path).has_value(); }

bool OS_OpenFile(const std::string& path) {
    const std::optional<std::string> absolute = OpenableFile(path);
    return absolute && StartOpener(*absolute);
}
