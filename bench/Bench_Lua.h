// Lua as a yardstick, timed the way the engine is: the same monotonic clock, a warm-up run, timed
// repetitions and their median, and loops of the same shape as the engine's.
//
// Lua 5.4 runs inside this process (its library, so on the same allocator settings as the
// engine); LuaJIT, where `luajit` is installed, runs as a subprocess (an argument vector, no
// shell) twice: its interpreter alone (-joff) and with its compiler. Each gets the same script: a
// prelude gives it `now()` (nanoseconds of CLOCK_MONOTONIC) and `emit(name, ns)`, and the shared
// harness defines `report(name, n, f)`, which times f(n) and emits the median nanoseconds per
// item. Scripts keep to what both dialects read (no // or bit operators).
#pragma once
#include <lua.hpp>
#include <time.h>

#include <cstdio>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Bench_Report.h"
#include "Bench_Spawn.h"

using Bench_Figures = std::map<std::string, double>;

namespace bench_lua {

inline const char* const kHarness = R"lua(
local REPETITIONS = BENCH_REPETITIONS or 5
function report(name, n, f)
  if BENCH_ONLY and name ~= BENCH_ONLY then return end
  f(n)
  local times = {}
  for r = 1, REPETITIONS do
    local t0 = now()
    f(n)
    times[r] = now() - t0
  end
  table.sort(times)
  emit(name, times[math.floor((REPETITIONS + 1) / 2)] / n)
end
)lua";

// LuaJIT reads the clock through its foreign-function interface.
inline const char* const kJitPrelude = R"lua(
local ffi = require("ffi")
ffi.cdef[[
typedef struct { long tv_sec; long tv_nsec; } bench_timespec;
int clock_gettime(int clock, bench_timespec* out);
]]
local ts = ffi.new("bench_timespec")
function now()
  ffi.C.clock_gettime(1, ts)
  return tonumber(ts.tv_sec) * 1e9 + tonumber(ts.tv_nsec)
end
function emit(name, ns) print(name .. "=" .. ns) end
)lua";

inline int Now(lua_State* L) {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    lua_pushnumber(L, double(ts.tv_sec) * 1e9 + double(ts.tv_nsec));
    return 1;
}

inline int Emit(lua_State* L) {
    auto* figures = static_cast<Bench_Figures*>(lua_touserdata(L, lua_upvalueindex(1)));
    (*figures)[luaL_checkstring(L, 1)] = luaL_checknumber(L, 2);
    return 0;
}

// "name=number" lines of a subprocess's output.
inline Bench_Figures ParseFigures(const std::string& output) {
    Bench_Figures figures;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        try {
            figures[line.substr(0, eq)] = std::stod(line.substr(eq + 1));
        } catch (const std::exception&) {
        }
    }
    return figures;
}

// The script's first lines: how many timed repetitions `report` takes the median of, and the
// one report it makes (all when `only` is empty; names hold no "]]").
inline std::string Settings(int repetitions, const std::string& only) {
    std::string settings = "BENCH_REPETITIONS = " + std::to_string(repetitions) + "\n";
    if (!only.empty()) settings += "BENCH_ONLY = [[" + only + "]]\n";
    return settings;
}

// The middle of the figures (the mean of the two middle ones for an even count); 0 for none.
inline double Median(std::vector<double> figures) {
    if (figures.empty()) return 0;
    std::sort(figures.begin(), figures.end());
    const size_t half = figures.size() / 2;
    return figures.size() % 2 ? figures[half] : (figures[half - 1] + figures[half]) / 2;
}

}  // namespace bench_lua

// The figures of the script run by Lua 5.4; empty (with a line on stderr) when the script fails.
inline Bench_Figures Bench_RunLua54(const std::string& script, int repetitions = 5, const std::string& only = {}) {
    Bench_Figures figures;
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "now", bench_lua::Now);
    lua_pushlightuserdata(L, &figures);
    lua_pushcclosure(L, bench_lua::Emit, 1);
    lua_setglobal(L, "emit");
    const std::string whole = bench_lua::Settings(repetitions, only) + bench_lua::kHarness + script;
    if (luaL_dostring(L, whole.c_str()) != LUA_OK) {
        std::fprintf(stderr, "Lua 5.4: %s\n", lua_tostring(L, -1));
        figures.clear();
    }
    lua_close(L);
    return figures;
}

// The figures of the script run by `luajit` with its compiler on or off; empty when luajit is
// not installed or the script fails.
inline Bench_Figures Bench_RunLuaJit(const std::string& script, bool compiler, int repetitions = 5,
                                     const std::string& only = {}) {
    const std::string text = bench_lua::Settings(repetitions, only) + bench_lua::kJitPrelude + bench_lua::kHarness + script;
    return bench_lua::ParseFigures(Bench_RunProgram({"luajit", compiler ? "-jon" : "-joff", "-e", text}));
}

// A yardstick and what it gave.
struct Bench_Peer {
    const char* name;    // in the ratio line
    const char* column;  // in the table's heading
    const char* tag;     // heading its ratio column
    Bench_Figures figures;
};

// Lua 5.4, then LuaJIT's interpreter and its compiler where luajit is installed (all reports,
// or only the one named); none when BENCH_ENGINE_ONLY is set (the engine's figures alone, for
// profiling).
inline std::vector<Bench_Peer> Bench_RunPeers(const std::string& script, int repetitions = 5,
                                              const std::string& only = {}) {
    if (std::getenv("BENCH_ENGINE_ONLY")) return {};
    std::vector<Bench_Peer> peers{{"Lua 5.4", "Lua 5.4", "L54/eng", Bench_RunLua54(script, repetitions, only)}};
    Bench_Figures jitOff = Bench_RunLuaJit(script, false, repetitions, only);
    if (jitOff.empty()) return peers;
    peers.push_back({"LuaJIT interpreter", "LuaJIT -joff", "off/eng", std::move(jitOff)});
    peers.push_back({"LuaJIT compiler", "LuaJIT -jon", "on/eng", Bench_RunLuaJit(script, true, repetitions, only)});
    return peers;
}

// One line per name: the engine's figure beside each peer's, and each peer's time over the
// engine's; then a ratio line per peer, above 1 where the engine is faster.
inline void Bench_PrintPeers(const char* unit, const std::vector<std::string>& names, const Bench_Figures& ours,
                             const std::vector<Bench_Peer>& peers) {
    auto ratio = [&ours](const Bench_Peer& peer, const std::string& name) {
        const auto mine = ours.find(name), theirs = peer.figures.find(name);
        return mine != ours.end() && theirs != peer.figures.end() && mine->second > 0 ? theirs->second / mine->second
                                                                                     : 0.0;
    };
    std::printf("\n%-26s %13s", unit, "engine");
    for (const Bench_Peer& peer : peers) std::printf(" %13s", peer.column);
    for (const Bench_Peer& peer : peers) std::printf(" %8s", peer.tag);
    std::printf("\n");
    for (const std::string& name : names) {
        std::printf("%-26s", name.c_str());
        const auto mine = ours.find(name);
        if (mine == ours.end()) std::printf(" %13s", "n/a");
        else std::printf(" %13.1f", mine->second);
        for (const Bench_Peer& peer : peers) {
            const auto it = peer.figures.find(name);
            if (it == peer.figures.end()) std::printf(" %13s", "n/a");
            else std::printf(" %13.1f", it->second);
        }
        for (const Bench_Peer& peer : peers) std::printf(" %8.2f", ratio(peer, name));
        std::printf("\n");
    }
    if (peers.size() == 1) std::printf("(LuaJIT left out: luajit is not installed)\n");
    for (const Bench_Peer& peer : peers) {
        std::vector<std::pair<std::string, double>> ratios;
        for (const std::string& name : names) ratios.emplace_back(name, ratio(peer, name));
        const std::string what = std::string(peer.name) + " time / engine time, above 1 where the engine is faster";
        Bench_PrintRatios(what.c_str(), ratios);
    }
}

// The engine's figures beside the peers', each peer run once after the engine.
inline void Bench_PrintBesideLua(const char* unit, const std::vector<std::string>& names, const Bench_Figures& ours,
                                 const std::string& script) {
    Bench_PrintPeers(unit, names, ours, Bench_RunPeers(script));
}

// Runs the chunk in a fresh Lua 5.4 state (`prepare`, when given, first registers what the chunk
// calls), then times its global `batch(n)` as the benchmark's iterations, n items each.
inline void Bench_LuaBatch(benchmark::State& state, const char* chunk, int64_t n,
                           void (*prepare)(lua_State*) = nullptr) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (prepare) prepare(L);
    if (luaL_dostring(L, chunk) != LUA_OK) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    for (auto _ : state) {
        lua_getglobal(L, "batch");
        lua_pushinteger(L, lua_Integer(n));
        lua_call(L, 1, 1);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    state.SetItemsProcessed(state.iterations() * n);
    lua_close(L);
}

// A row of the table: a benchmark's name and the items one of its iterations handles.
struct Bench_Row {
    std::string name;
    double items = 1;
};

// A benchmark filter that matches the name alone.
inline std::string Bench_ExactFilter(const std::string& name) {
    std::string pattern = "^";
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ') pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

// The rows a --benchmark_filter on the command line names (all without one; a leading '-' keeps
// those it does not match, as the library reads it), so that one row can be run alone for
// profiling, engine and peers alike.
inline std::vector<Bench_Row> Bench_FilteredRows(int argc, char** argv, const std::vector<Bench_Row>& rows) {
    static const std::string flag = "--benchmark_filter=";
    std::string filter;
    for (int i = 1; i < argc; ++i)
        if (std::string arg = argv[i]; arg.rfind(flag, 0) == 0) filter = arg.substr(flag.size());
    if (filter.empty()) return rows;
    const bool negated = filter[0] == '-';
    const std::regex pattern(negated ? filter.substr(1) : filter);
    std::vector<Bench_Row> kept;
    for (const Bench_Row& row : rows)
        if (std::regex_search(row.name, pattern) != negated) kept.push_back(row);
    return kept;
}

// Rounds in which each row runs on the engine (one repetition) and on each peer (one timed run)
// back to back, the engine first in one round and last in the next: a load that comes and goes
// on a shared machine weighs on both sides alike. Every figure printed is the median of its
// rounds, per item of the row. The engine's runs take a fifth of a second each unless the command
// line says otherwise.
inline void Bench_RunBesideLua(int argc, char** argv, const char* unit, const std::vector<Bench_Row>& allRows,
                               const std::string& script, int rounds = 5) {
    const std::vector<Bench_Row> rows = Bench_FilteredRows(argc, argv, allRows);
    std::vector<char*> args(argv, argv + argc);
    static char minTime[] = "--benchmark_min_time=0.2";
    args.insert(args.begin() + 1, minTime);  // later flags win
    int count = int(args.size());
    args.push_back(nullptr);
    Bench_Initialize(&count, args.data(), 1);
    std::map<std::string, std::vector<double>> ours;
    std::vector<std::map<std::string, std::vector<double>>> theirs;
    std::vector<Bench_Peer> peers;
    auto runEngine = [&ours](const Bench_Row& row) {
        Bench_MedianReporter reporter(true);
        benchmark::RunSpecifiedBenchmarks(&reporter, Bench_ExactFilter(row.name));
        if (auto it = reporter.nanoseconds.find(row.name); it != reporter.nanoseconds.end())
            ours[row.name].push_back(it->second / row.items);
    };
    auto runPeers = [&](const Bench_Row& row) {
        peers = Bench_RunPeers(script, 1, row.name);
        theirs.resize(peers.size());
        for (size_t p = 0; p < peers.size(); ++p)
            for (const auto& [name, figure] : peers[p].figures) theirs[p][name].push_back(figure);
    };
    for (int round = 0; round < rounds; ++round) {
        std::fprintf(stderr, "round %d of %d\n", round + 1, rounds);
        for (const Bench_Row& row : rows) {
            if (round % 2 == 0) runEngine(row);
            runPeers(row);
            if (round % 2 == 1) runEngine(row);
        }
    }
    benchmark::Shutdown();
    auto medians = [](const std::map<std::string, std::vector<double>>& figures) {
        Bench_Figures middle;
        for (const auto& [name, values] : figures) middle[name] = bench_lua::Median(values);
        return middle;
    };
    for (size_t p = 0; p < peers.size(); ++p) peers[p].figures = medians(theirs[p]);
    std::vector<std::string> names;
    for (const Bench_Row& row : rows) names.push_back(row.name);
    Bench_PrintPeers(unit, names, medians(ours), peers);
}
