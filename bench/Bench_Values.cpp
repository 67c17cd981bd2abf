// Value operations as compiled code uses them, timed beside the same loops in Lua 5.4 as a
// yardstick for a dynamic-value runtime. Lua runs as a subprocess and times itself with
// os.clock; both figures are nanoseconds per loop iteration.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/Value_Ops.h"
#include "core/Value_Script.h"

extern char** environ;

namespace {

// x = x * k + h
void RealArithmetic(benchmark::State& state) {
    ScriptValue x = ScriptValue::FromReal(1.0), k = ScriptValue::FromReal(1.0000001), h = ScriptValue::FromReal(0.5);
    for (auto _ : state) {
        ScriptValue product = ScriptValue_Multiply(x, k);
        x = ScriptValue_Add(product, h);  // reals hold no references: a bit copy is a full copy
        benchmark::DoNotOptimize(x);
    }
}

// if (a < b) within the math epsilon
void Comparison(benchmark::State& state) {
    ScriptValue a = ScriptValue::FromReal(0.3), b = ScriptValue::FromReal(0.1 + 0.2);
    int64_t below = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        if (ScriptValue_Compare(a, b, 1e-10) < 0) ++below;
    }
    benchmark::DoNotOptimize(below);
}

// s = a + b
void StringConcatenation(benchmark::State& state) {
    ScopedValue a, b, s;
    a->InitString("ab");
    b->InitString("cd");
    for (auto _ : state) {
        ScriptValue joined = ScriptValue_Add(*a, *b);
        s->FreePayload();
        *s = joined;  // takes over the new string's reference
        benchmark::DoNotOptimize(s->str);
    }
}

// t[i % 1000] = i
void ArrayElementWrites(benchmark::State& state) {
    ScopedValue t;
    int32_t i = 0;
    for (auto _ : state) {
        ScriptValue_SetElement(*t, ScriptValue::FromReal(i), i % 1000);
        ++i;
    }
    benchmark::DoNotOptimize(t->arr);
}

struct Loop {
    const char* name;
    void (*run)(benchmark::State&);
};
const Loop kLoops[] = {
    {"real arithmetic", RealArithmetic},
    {"comparison", Comparison},
    {"string concatenation", StringConcatenation},
    {"array element writes", ArrayElementWrites},
};

// The same four loops, printing "name=nanoseconds per iteration" lines.
const char* kLuaScript = R"lua(
local N = 5000000
local function report(name, f)
  local t0 = os.clock()
  f()
  print(name .. "=" .. ((os.clock() - t0) * 1e9 / N))
end
report("real arithmetic", function()
  local x, k, h = 1.0, 1.0000001, 0.5
  for i = 1, N do x = x * k + h end
  SINK = x
end)
report("comparison", function()
  local a, b, eps, abs, below = 0.3, 0.1 + 0.2, 1e-10, math.abs, 0
  for i = 1, N do
    local d = a - b
    if not (eps >= abs(d)) and d < 0 then below = below + 1 end
  end
  SINK = below
end)
report("string concatenation", function()
  local a, b, s = "ab", "cd", nil
  for i = 1, N do s = a .. b end
  SINK = s
end)
report("array element writes", function()
  local t = {}
  for i = 0, N - 1 do t[i % 1000 + 1] = i end
  SINK = t
end)
)lua";

// Runs lua5.4 with the script and collects its figures; empty when Lua cannot be run.
std::map<std::string, double> RunLua() {
    std::map<std::string, double> figures;
    int fds[2];
    if (pipe(fds) != 0) return figures;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string program = "lua5.4", flag = "-e", script = kLuaScript;
    char* argv[] = {program.data(), flag.data(), script.data(), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, "lua5.4", &actions, nullptr, argv, environ);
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
        size_t eq = line.find('=');
        if (eq != std::string::npos) figures[line.substr(0, eq)] = std::stod(line.substr(eq + 1));
    }
    return figures;
}

// Keeps each benchmark's time per iteration for the side-by-side table.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> nanoseconds;
};

}  // namespace

int main(int argc, char** argv) {
    for (const Loop& loop : kLoops) benchmark::RegisterBenchmark(loop.name, loop.run);
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::map<std::string, double> lua = RunLua();
    std::printf("\n%-24s %14s %14s\n", "ns per iteration", "ScriptValue", "Lua 5.4");
    for (const Loop& loop : kLoops) {
        auto ours = reporter.nanoseconds.find(loop.name);
        auto theirs = lua.find(loop.name);
        std::printf("%-24s %14.2f ", loop.name, ours != reporter.nanoseconds.end() ? ours->second : 0.0);
        if (theirs != lua.end()) {
            std::printf("%14.2f\n", theirs->second);
        } else {
            std::printf("%14s\n", "n/a");
        }
    }
    return 0;
}
