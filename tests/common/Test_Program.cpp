/*
 * Starts a program as a child process in a chosen folder and learns how it went from its exit
 * status and the log files it leaves. RunAndStop and RunToItsEnd start the child through Spawn,
 * while RunToEnd builds its own file actions because it also redirects the error stream. Waiting
 * is done by polling against a steady clock, so a change of the system time does not move a
 * deadline. The runs that expect the child to end by itself share WaitForEnd, which kills and
 * reaps a child that overstays.
 */
#include "common/Test_Program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/Test_Support.h"
#include "input/IO_Record.h"

extern char** environ;

namespace qxtest {

pid_t Spawn(const std::vector<std::string>& arguments, const std::string& folder) {
    std::vector<char*> argv;
    // The pointers borrow the strings' own buffers, so `arguments` has to outlive the posix_spawn
    // call; the null pushed after them marks the end of the list.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

bool WaitForText(const std::string& path, const std::string& text, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (qxtest::ReadFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

namespace {

// Waits until the run's recording holds the frames asked for: a count of frames, not a span of
// time, is what a loaded machine cannot shorten.
bool WaitForFrames(const std::string& record, int frames, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    const uintmax_t bytes = uintmax_t(frames) * IO_RECORD_FRAME_BYTES;
    for (std::error_code error; std::chrono::steady_clock::now() < until;) {
        // While the recording does not exist yet, file_size sets `error` and returns the largest
        // value of its type, which would pass the size test, so `error` is checked first.
        const uintmax_t size = std::filesystem::file_size(record, error);
        if (!error && size >= bytes) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace

std::string RunAndStop(const std::vector<std::string>& arguments, const std::string& folder, int framesAtLeast) {
    const std::string log = folder + "/debug.log", record = folder + "/frames.rec";
    std::vector<std::string> argv = arguments;
    for (const char* option : {"-headless", "-debugoutput"}) argv.push_back(option);
    argv.push_back(log);
    if (framesAtLeast > 0) argv.insert(argv.end(), {"-record", record});
    const pid_t pid = Spawn(argv, folder);
    EXPECT_GT(pid, 0);
    if (pid <= 0) return "";
    const bool entered = WaitForText(log, "Entering main loop.", std::chrono::seconds(90));
    // With no frame count there is no recording to measure, so the run simply gets 2.5 seconds in
    // its loop.
    if (entered && framesAtLeast > 0) EXPECT_TRUE(WaitForFrames(record, framesAtLeast, std::chrono::seconds(90)));
    else if (entered) std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    // Sent even when the main loop was never reached, so that the child is stopped and reaped
    // before the failure is reported.
    kill(pid, SIGTERM);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(entered) << qxtest::ReadFile(log);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return qxtest::ReadFile(log);
}

bool WaitForEnd(pid_t pid, std::chrono::seconds limit, int& status) {
    const auto end = std::chrono::steady_clock::now() + limit;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done != 0) return true;
    kill(pid, SIGKILL);
    // Collects the killed child, which would otherwise stay as a zombie.
    waitpid(pid, &status, 0);
    return false;
}

int RunToItsEnd(const std::vector<std::string>& arguments, const std::string& folder) {
    std::vector<std::string> argv = arguments;
    argv.push_back("-headless");
    const pid_t pid = Spawn(argv, folder);
    int status = 0;
    if (pid <= 0 || !WaitForEnd(pid, std::chrono::seconds(90), status)) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Finished RunToEnd(std::vector<std::string> arguments, const TempDir& dir) {
    const std::string out = dir.File("out.log"), debug = dir.File("debug.log"), errors = dir.File("stderr.log");
    // Logs of an earlier run are removed so that they cannot be read as this run's.
    for (const std::string& file : {out, debug, errors}) std::filesystem::remove(file);
    for (const std::string& argument : {std::string("-headless"), std::string("-output"), out, std::string("-debugoutput"), debug})
        arguments.push_back(argument);
    std::vector<char*> argv;
    // Taken only after the last push_back, since growing the vector can move the strings and leave
    // pointers dangling.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.Path().c_str());
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Finished finished;
    if (failed) return finished;
    int status = 0;
    // A killed run leaves `finished.status` at -1, though its logs are still collected below.
    if (WaitForEnd(pid, std::chrono::seconds(90), status)) finished.status = status;
    finished.logs = ReadFile(out) + ReadFile(debug);
    finished.errors = ReadFile(errors);
    return finished;
}

}  // namespace qxtest
