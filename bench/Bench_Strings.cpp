// The string builtins on a long UTF-8 text (about 100,000 characters of one-, two- and
// three-byte characters), called through the call gate as compiled code calls them, beside the
// same work in Lua 5.4 (and LuaJIT where it is installed). Where the builtin counts characters,
// the Lua side counts them too (utf8.len, utf8.offset; LuaJIT has no utf8 library, so those
// cases are left out there), so both do the same job. Figures are nanoseconds per call, medians
// of five runs after a warm-up, on one clock.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Bench_Gate.h"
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

// A builtin called by id with string or real arguments, as compiled code does; the arguments
// live as long as the call.
class GateCall {
public:
    GateCall(const char* name, std::vector<ScriptValue> args) : args_(std::move(args)), gate_(Registered(name)) {
        for (ScriptValue& v : args_) pointers_.push_back(&v);
    }
    ~GateCall() {
        for (ScriptValue& v : args_) v.FreePayload();
    }
    GateCall(const GateCall&) = delete;
    GateCall& operator=(const GateCall&) = delete;

    const ScriptValue& Run() { return gate_.Call(int32_t(pointers_.size()), pointers_.data()); }

private:
    static const char* Registered(const char* name) {
        if (Code_Function_Table().count == 0) Math_RegisterBuiltins();
        return name;
    }
    std::vector<ScriptValue> args_;
    std::vector<ScriptValue*> pointers_;
    Bench_Gate gate_;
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
if utf8 then report("string_pos", 200, function(n)
  for i = 1, n do
    local at = string.find(text, tail, 1, true)
    SINK = utf8.len(text, 1, at - 1) + 1
  end
end) end
report("string_replace_all", 200, function(n)
  for i = 1, n do SINK = string.gsub(text, "\226\130\172", "EUR") end
end)
if utf8 then report("string_copy", 200, function(n)
  for i = 1, n do
    local first = utf8.offset(text, START)
    local after = utf8.offset(text, START + COUNT)
    SINK = string.sub(text, first, after - 1)
  end
end) end
report("concatenation", 2000, function(n)
  for i = 1, n do SINK = text .. text end
end)
)lua";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> names;
    for (const Work& work : kWork) {
        benchmark::RegisterBenchmark(work.name, work.run);
        names.push_back(work.name);
    }
    Bench_MedianReporter reporter;
    Bench_Run(argc, argv, reporter);
    Bench_PrintBesideLua("ns per call", names, reporter.nanoseconds, LuaScript());
    return 0;
}
