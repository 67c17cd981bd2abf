// The string builtins on a long UTF-8 text (about 100,000 characters of one-, two- and
// three-byte characters), called through the call gate as compiled code calls them, beside the
// same work in Lua 5.4. Where the builtin counts characters, the Lua side counts them too
// (utf8.len, utf8.offset), so both do the same job. Figures are nanoseconds per call.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Bench_Lua.h"
#include "core/Code_Builtins.h"
#include "core/Function_Math.h"
#include "core/Value_Ops.h"

namespace {

constexpr int kUnits = 5000;  // 20 characters, 27 bytes each
const char* const kUnit = "Gr\xC3\xB6\xC3\x9F" "e caf\xC3\xA9 5 \xE2\x82\xAC na\xC3\xAF" "ve \xE2\x80\x94 ";
const char* const kTail = "ZZ\xE2\x82\xAC" "END";
constexpr int kCopyStart = 50001;  // characters
constexpr int kCopyCount = 1000;

std::string LongText() {
    std::string text;
    for (int k = 0; k < kUnits; ++k) text += kUnit;
    return text + kTail;
}

// A builtin called by id with string or real arguments, as compiled code does.
class GateCall {
public:
    GateCall(const char* name, std::vector<ScriptValue> args) : args_(std::move(args)) {
        if (Code_Function_Table().count == 0) Math_RegisterBuiltins();
        Code_Function_Find(name, id_);
        for (ScriptValue& v : args_) pointers_.push_back(&v);
    }
    ~GateCall() {
        result_.FreePayload();
        for (ScriptValue& v : args_) v.FreePayload();
    }
    GateCall(const GateCall&) = delete;
    GateCall& operator=(const GateCall&) = delete;

    // The gate releases the previous result before each call.
    const ScriptValue& Run() {
        return Code_CallBuiltin(nullptr, nullptr, result_, int32_t(args_.size()), id_, pointers_.data());
    }

private:
    std::vector<ScriptValue> args_;
    std::vector<ScriptValue*> pointers_;
    ScriptValue result_;
    int32_t id_ = FUNCTION_ID_NONE;
};

ScriptValue Text(const std::string& text) {
    ScriptValue v;
    v.InitString(text.c_str());
    return v;
}

void RunGate(benchmark::State& state, GateCall& call) {
    for (auto _ : state) benchmark::DoNotOptimize(call.Run().i64);
}

void StringPos(benchmark::State& state) {
    GateCall call("string_pos", {Text(kTail), Text(LongText())});
    RunGate(state, call);
}

void StringReplaceAll(benchmark::State& state) {
    GateCall call("string_replace_all", {Text(LongText()), Text("\xE2\x82\xAC"), Text("EUR")});
    RunGate(state, call);
}

void StringCopy(benchmark::State& state) {
    GateCall call("string_copy",
                  {Text(LongText()), ScriptValue::FromReal(kCopyStart), ScriptValue::FromReal(kCopyCount)});
    RunGate(state, call);
}

// s = text + text, through the value operator compiled code uses for +.
void Concatenation(benchmark::State& state) {
    ScopedValue text(Text(LongText()));
    for (auto _ : state) {
        ScopedValue joined(ScriptValue_Add(*text, *text));
        benchmark::DoNotOptimize(joined->str);
    }
}

struct Work {
    const char* name;
    void (*run)(benchmark::State&);
};
const Work kWork[] = {
    {"string_pos", StringPos},
    {"string_replace_all", StringReplaceAll},
    {"string_copy", StringCopy},
    {"concatenation", Concatenation},
};

// The same text and the same four jobs in Lua.
std::string LuaScript() {
    return "local text = string.rep('" + std::string(kUnit) + "', " + std::to_string(kUnits) + ") .. '" + kTail +
           "'\nlocal tail, START, COUNT = '" + kTail + "', " + std::to_string(kCopyStart) + ", " +
           std::to_string(kCopyCount) + R"lua(
local function report(name, f)
  local n, t0 = 0, os.clock()
  repeat f(); n = n + 1 until os.clock() - t0 >= 0.3
  print(name .. "=" .. ((os.clock() - t0) * 1e9 / n))
end
report("string_pos", function()
  local at = string.find(text, tail, 1, true)
  SINK = utf8.len(text, 1, at - 1) + 1
end)
report("string_replace_all", function() SINK = string.gsub(text, "\u{20AC}", "EUR") end)
report("string_copy", function()
  local first = utf8.offset(text, START)
  local after = utf8.offset(text, START + COUNT)
  SINK = string.sub(text, first, after - 1)
end)
report("concatenation", function() SINK = text .. text end)
)lua";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> names;
    for (const Work& work : kWork) {
        benchmark::RegisterBenchmark(work.name, work.run);
        names.push_back(work.name);
    }
    benchmark::Initialize(&argc, argv);
    Bench_CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Bench_PrintSideBySide("ns per call", names, reporter.nanoseconds, Bench_RunLua(LuaScript()));
    return 0;
}
