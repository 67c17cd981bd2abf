// Lua 5.4 as a yardstick: runs lua5.4 as a subprocess (an argument vector, no shell) on an
// inline script that times itself with os.clock and prints "name=nanoseconds" lines, and sets
// those figures beside the engine's own in one table after the benchmarks ran.
#pragma once
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// The figures the script printed; empty when Lua cannot be run.
inline std::map<std::string, double> Bench_RunLua(const std::string& script) {
    std::map<std::string, double> figures;
    int fds[2];
    if (pipe(fds) != 0) return figures;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string program = "lua5.4", flag = "-e", text = script;
    char* argv[] = {program.data(), flag.data(), text.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "lua5.4", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string output;
    char chunk[512];
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) output.append(chunk, size_t(n));
    close(fds[0]);
    if (spawned != 0) return figures;
    int status = 0;
    waitpid(pid, &status, 0);
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) figures[line.substr(0, eq)] = std::stod(line.substr(eq + 1));
    }
    return figures;
}

// Keeps each benchmark's real time per iteration, in nanoseconds, for the table.
class Bench_CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> nanoseconds;
};

// One line per name: the engine's figure beside Lua's ("n/a" when Lua gave none).
inline void Bench_PrintSideBySide(const char* title, const std::vector<std::string>& names,
                                  const std::map<std::string, double>& ours, const std::map<std::string, double>& lua) {
    std::printf("\n%-24s %14s %14s\n", title, "engine", "Lua 5.4");
    for (const std::string& name : names) {
        const auto mine = ours.find(name);
        const auto theirs = lua.find(name);
        std::printf("%-24s %14.1f ", name.c_str(), mine != ours.end() ? mine->second : 0.0);
        if (theirs != lua.end())
            std::printf("%14.1f\n", theirs->second);
        else
            std::printf("%14s\n", "n/a");
    }
}
