// posix_spawnp with a cleared signal state and every descriptor above 2 closed in the child; the
// desktop opener is xdg-open. Children not waited for are reaped by a small detached thread each.
#include "os/OS_Process.h"

#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <thread>

#include "os/OS_Clock.h"

extern char** environ;

namespace {
constexpr int64_t kWaitPollMicros = 50000;

// Owns the spawn attributes and file actions for one launch.
class SpawnSetup {
public:
    explicit SpawnSetup(const std::string& directory) {
        posix_spawnattr_init(&attr_);
        posix_spawn_file_actions_init(&actions_);
        // The child starts with default signal handling and nothing blocked, whatever we changed.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setsigdefault(&attr_, &all);
        posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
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

bool OS_IsOpenableFile(const std::string& path) { return OpenableFile(path).has_value(); }

bool OS_OpenFile(const std::string& path) {
    const std::optional<std::string> absolute = OpenableFile(path);
    return absolute && StartOpener(*absolute);
}
