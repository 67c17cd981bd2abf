/*
 * Gives each platform test fresh modules, and lets tests supply the bodies of compiled scripts. A
 * script's record leads by index to one of four template routines in the link record, and that
 * routine runs the body kept in a shared array. The link record is set before the scripts are
 * loaded and removed after they are freed. Since the array is shared, only one CompiledScripts
 * object can be in use at a time.
 */
#include "platform/Test_PlatformSupport.h"

#include <array>
#include <utility>

#include "core/Code_LinkInfo.h"
#include "core/Code_Support.h"
#include "core/Error_Runtime.h"
#include "core/Format_Number.h"
#include "core/Script_Table.h"
#include "platform/Function_Platform.h"
#include "runner/Runner_Startup.h"

namespace platformtest {

void PlatformTest::SetUp() {
    Runner_ResetModules();
    Runtime_Error_SetCapture(true);
    InitPushFunctions();
    InitTarrowFunctions();
    InitWin8Functions();
}

void PlatformTest::TearDown() { Runner_ResetModules(); }

namespace {

constexpr size_t kScripts = 4;
std::array<ScriptBody, kScripts> g_bodies;

// One routine per index, since a plain function pointer cannot carry the index itself. The result
// is handed back as it came unless the body changes something.
template <size_t K>
ScriptValue& Routine(CInstance*, CInstance*, ScriptValue& result, int32_t argc, ScriptValue** argv) {
    if (g_bodies[K]) g_bodies[K](argc, argv);
    return result;
}

const CompiledFunctionEntry kFunctions[kScripts] = {
    {"scr_0", Routine<0>, nullptr},
    {"scr_1", Routine<1>, nullptr},
    {"scr_2", Routine<2>, nullptr},
    {"scr_3", Routine<3>, nullptr},
};
SymbolRef* const kNoRefs[] = {nullptr};
StackTraceFrame* g_chainHead = nullptr;
const GameCodeLinkInfo kLink{nullptr, 0, 0, 0, int32_t(kScripts), kNoRefs, kNoRefs, kFunctions, &g_chainHead};

}  // namespace

CompiledScripts::CompiledScripts(const std::vector<std::string>& names) {
    Code_SetLinkInfo(&kLink);
    std::vector<ScriptRecord> records;
    // Names after the fourth are dropped without a message.
    for (size_t k = 0; k < names.size() && k < kScripts; ++k)
        records.push_back(ScriptRecord{true, names[k].c_str(), int32_t(k), nullptr});
    Script_LoadRecords(records);
    Script_Prepare();
}

CompiledScripts::~CompiledScripts() {
    Script_Free();
    Code_SetLinkInfo(nullptr);
    g_bodies = {};
}

// at() throws for an index outside 0 to 3. A negative one becomes a huge size_t and throws too.
void CompiledScripts::Body(int32_t index, ScriptBody body) { g_bodies.at(size_t(index)) = std::move(body); }

std::string Describe(const ScriptValue& value) {
    if (value.Kind() == VALUE_STRING) return value.GetText() ? value.GetText() : "<no text>";
    if (value.Kind() == VALUE_REAL) return Format_Printf("<real %g>", value.real);
    return "<kind " + std::to_string(value.Kind()) + ">";
}

}  // namespace platformtest
