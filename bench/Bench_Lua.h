// Lua as a yardstick, timed the way the engine is: the same monotonic clock, a warm-up run, five
// timed repetitions and their median, and loops of the same shape as the engine's.
//
// Lua 5.4 runs inside this process (its library); LuaJIT, where `luajit` is installed, runs as a
// subprocess (an argument vector, no shell) twice: with its compiler off (-joff) and on. Both get
// the same script: a prelude gives it `now()` (nanoseconds of CLOCK_MONOTONIC) and `emit(name,
// ns)`, and the shared harness defines `report(name, n, f)`, which times f(n) and emits the
// median nanoseconds per item. Scripts keep to what both dialects read (no // or bit operators).
#pragma once
#include <lua.hpp>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Bench_Report.h"
#include "Bench_Spawn.h"

using Bench_Figures = std::map<std::string, double>;

namespace bench_lua {

inline const char* const kHarness = R"lua(
local REPETITIONS = 5
function report(name, n, f)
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

}  // namespace bench_lua

// The figures of the script run by Lua 5.4; empty (with a line on stderr) when the script fails.
inline Bench_Figures Bench_RunLua54(const std::string& script) {
    Bench_Figures figures;
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "now", bench_lua::Now);
    lua_pushlightuserdata(L, &figures);
    lua_pushcclosure(L, bench_lua::Emit, 1);
    lua_setglobal(L, "emit");
    const std::string whole = std::string(bench_lua::kHarness) + script;
    if (luaL_dostring(L, whole.c_str()) != LUA_OK) {
        std::fprintf(stderr, "Lua 5.4: %s\n", lua_tostring(L, -1));
        figures.clear();
    }
    lua_close(L);
    return figures;
}

// The figures of the script run by `luajit` with its compiler on or off; empty when luajit is
// not installed or the script fails.
inline Bench_Figures Bench_RunLuaJit(const std::string& script, bool compiler) {
    const std::string text = std::string(bench_lua::kJitPrelude) + bench_lua::kHarness + script;
    return bench_lua::ParseFigures(Bench_RunProgram({"luajit", compiler ? "-jon" : "-joff", "-e", text}));
}

// One line per name: the engine's median beside Lua 5.4's and LuaJIT's (without and with its
// compiler; the LuaJIT columns only where luajit is installed), then the ratio line: Lua 5.4's
// time over the engine's, above 1 where the engine is faster.
inline void Bench_PrintBesideLua(const char* unit, const std::vector<std::string>& names, const Bench_Figures& ours,
                                 const std::string& script) {
    // BENCH_ENGINE_ONLY set: the engine's figures alone, for profiling.
    const bool engineOnly = std::getenv("BENCH_ENGINE_ONLY") != nullptr;
    const Bench_Figures lua = engineOnly ? Bench_Figures{} : Bench_RunLua54(script);
    const Bench_Figures jitOff = engineOnly ? Bench_Figures{} : Bench_RunLuaJit(script, false);
    const Bench_Figures jitOn = jitOff.empty() ? Bench_Figures{} : Bench_RunLuaJit(script, true);
    const bool jit = !jitOff.empty();
    auto cell = [](const Bench_Figures& figures, const std::string& name) {
        const auto it = figures.find(name);
        if (it == figures.end()) std::printf(" %13s", "n/a");
        else std::printf(" %13.1f", it->second);
    };
    std::printf("\n%-26s %13s %13s", unit, "engine", "Lua 5.4");
    if (jit) std::printf(" %13s %13s", "LuaJIT -joff", "LuaJIT");
    std::printf(" %13s\n", "Lua 5.4/eng");
    std::vector<std::pair<std::string, double>> ratios;
    for (const std::string& name : names) {
        std::printf("%-26s", name.c_str());
        cell(ours, name);
        cell(lua, name);
        if (jit) {
            cell(jitOff, name);
            cell(jitOn, name);
        }
        const auto mine = ours.find(name), theirs = lua.find(name);
        const double ratio = mine != ours.end() && theirs != lua.end() && mine->second > 0 ? theirs->second / mine->second : 0;
        std::printf(" %13.2f\n", ratio);
        ratios.emplace_back(name, ratio);
    }
    if (!jit && !engineOnly) std::printf("(LuaJIT columns left out: luajit is not installed)\n");
    Bench_PrintRatios("Lua 5.4 time / engine time, above 1 where the engine is faster", ratios);
}
