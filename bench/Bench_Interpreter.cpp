// The bytecode interpreter on four small programs, assembled by the writer and loaded as the
// runner loads a game, beside the same programs in Lua 5.4 (and LuaJIT where it is installed):
// a recursive fib through script calls, a loop of a million arithmetic steps on locals, a string
// built a character at a time, and a loop that reads and writes a global and an instance
// variable. Figures are nanoseconds per item: per call, per step, per character, per pass.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Bench_Lua.h"
#include "common/Test_InstanceWorld.h"
#include "core/Code_Builtins.h"
#include "core/Code_Support.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "runner/Variable_Lists.h"
#include "vm/Test_VMGame.h"

namespace {

constexpr int kFibArgument = 20;
constexpr int kFibCalls = 21891;  // calls that fib(20) makes, itself included
constexpr int kSteps = 1000000;
constexpr int kCharacters = 10000;
constexpr int kPasses = 100000;

// fib(n) = n below 2, else fib(n - 1) + fib(n - 2), as script calls.
const char* const kFib =
    "push.b.v argument0\npush.i 2\nset.i.v lt\nbf rec\npush.b.v argument0\nret.v\n"
    "rec: push.b.v argument0\npush.i 1\nsub.i.v\ncall.i scr_fib 1\n"
    "push.b.v argument0\npush.i 2\nsub.i.v\ncall.i scr_fib 1\nadd.v.v\nret.v";

// The counted loop around a body, on the local i.
std::string Counted(const std::string& body, int count) {
    return "push.i 0\nconv.i.v\npop.v.v local.i\nloop: " + body + "push.l.v i\npush.i 1\nadd.i.v\ndup.v 0\npop.v.v local.i\npush.i " +
           std::to_string(count) + "\nset.i.v lt\nbt loop\n";
}

std::vector<qxwriter::AssemblyUnit> Programs() {
    return {
        {"bench_fib", "push.i " + std::to_string(kFibArgument) + "\nconv.i.v\ncall.i scr_fib 1\nret.v"},
        {"scr_fib", kFib},
        {"bench_arithmetic", "push.i 0\nconv.i.v\npop.v.v local.s\n" +
                                 Counted("push.l.v s\npush.l.v i\npush.i 3\nmul.i.v\nadd.v.v\npush.i 7\nmod.i.v\npop.v.v local.s\n", kSteps) +
                                 "push.l.v s\nret.v"},
        {"bench_strings", "push.s \"\"\nconv.s.v\npop.v.v local.s\n" +
                              Counted("push.l.v s\npush.s \"x\"\nconv.s.v\nadd.v.v\npop.v.v local.s\n", kCharacters) +
                              "push.l.v s\nret.v"},
        {"bench_variables", "push.i 0\nconv.i.v\npop.v.v global.g\npush.i 0\nconv.i.v\npop.v.v self.hp\n" +
                                Counted("push.v global.g\npush.i 1\nadd.i.v\npop.v.v global.g\n"
                                        "push.v self.hp\npush.i 1\nadd.i.v\npop.v.v self.hp\n",
                                        kPasses) +
                                "push.v self.hp\nret.v"},
    };
}

void NoBuiltins() {}

struct Loaded {
    std::vector<uint8_t> image = vmtest::Game(Programs());
    GameCodeLinkInfo link{};
    CInstance* self = nullptr;
    bool ok = false;

    Loaded() {
        Console_SetEcho(false);
        Variable_BuiltIn_Init();  // argument0 and the instance variables
        ok = vmtest::LoadGame(image, link, NoBuiltins);
        self = Instance_StandInAdd(Object_StandInAdd("obj_bench", -1));
    }
};

Loaded& Game() {
    static Loaded loaded;
    return loaded;
}

// Runs code unit `index` once per iteration.
void RunUnit(benchmark::State& state, int32_t index) {
    Loaded& game = Game();
    if (!game.ok) {
        state.SkipWithError("the benchmark's game did not load");
        return;
    }
    CCode code(index, 0);
    Runtime_Error_ClearFlag();
    for (auto _ : state) {
        ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
        Code_Main_Execute(game.self, nullptr, &code, result, 0);
        benchmark::DoNotOptimize(result.i64);
        result.FreePayload();
    }
    // A program that fails ends early, which would time nothing worth a figure.
    if (Runtime_Error_Flag()) state.SkipWithError(Runtime_Error_Text().c_str());
}

const char* const kLuaScript = R"lua(
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
report("fib(20) by script calls", 21891, function(n) SINK = fib(20) end)
report("arithmetic 10^6 steps", 1000000, function(n)
  local s = 0
  for i = 0, n - 1 do s = (s + i * 3) % 7 end
  SINK = s
end)
report("string of 10000 characters", 10000, function(n)
  local s = ""
  for i = 1, n do s = s .. "x" end
  SINK = s
end)
local self = {}
report("global and instance variables", 100000, function(n)
  G = 0
  self.hp = 0
  for i = 1, n do
    G = G + 1
    self.hp = self.hp + 1
  end
  SINK = self.hp
end)
)lua";

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Bench_Row> rows = {
        {"fib(20) by script calls", kFibCalls},
        {"arithmetic 10^6 steps", kSteps},
        {"string of 10000 characters", kCharacters},
        {"global and instance variables", kPasses},
    };
    const int32_t units[] = {0, 2, 3, 4};
    for (size_t k = 0; k < rows.size(); ++k)
        benchmark::RegisterBenchmark(rows[k].name.c_str(), RunUnit, units[k]);
    Bench_RunBesideLua(argc, argv, "ns per item", rows, kLuaScript);
    return 0;
}
