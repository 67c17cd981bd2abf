// Watch expressions sent by the debugger: bytecode patched with the game's variable ids and the
// watch's own strings, checked before it runs, and unable to harm the game when it is wrong,
// fails or never ends.
#include <gtest/gtest.h>

#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "core/Options_Runner.h"
#include "net/Test_DebugReadDataSupport.h"
#include "net/Test_NetSupport.h"
#include "runner/Runner_DebugWatch.h"
#include "vm/VM_Exec.h"
#include "vm/VM_State.h"
#include "writer/Writer_Assembler.h"

namespace {

using debugtest::ReplyReader;
using debugtest::Serve;
using debugtest::Text;
using nettest::Words;

struct Patch {
    std::string name;
    std::vector<uint32_t> offsets;
};

struct Watch {
    Watch(uint32_t i, std::string code, std::vector<Patch> vars = {}, std::vector<std::string> texts = {},
          std::vector<uint32_t> textOperands = {}, std::vector<Patch> funcs = {})
        : id(i), listing(std::move(code)), variables(std::move(vars)), strings(std::move(texts)),
          stringOperands(std::move(textOperands)), functions(std::move(funcs)) {}
    uint32_t id;
    std::string listing;
    std::vector<Patch> variables;
    std::vector<std::string> strings;
    std::vector<uint32_t> stringOperands;
    std::vector<Patch> functions;
};

std::string Patches(const std::vector<Patch>& patches) {
    std::string bytes = Words({uint32_t(patches.size())});
    for (const Patch& p : patches) {
        bytes += Text(p.name) + Words({uint32_t(p.offsets.size())});
        for (uint32_t offset : p.offsets) bytes += Words({offset});
    }
    return bytes;
}

std::string Encode(const Watch& w) {
    const std::vector<uint8_t> code = qxwriter::AssembleListing(w.listing);
    std::string bytes = Words({w.id}) + Text("w" + std::to_string(w.id)) + Words({uint32_t(code.size())});
    bytes.append(code.begin(), code.end());
    bytes += Patches(w.variables) + Patches(w.functions) + Words({uint32_t(w.strings.size())});
    for (const std::string& s : w.strings) bytes += Text(s);
    bytes += Words({uint32_t(w.stringOperands.size())});
    for (uint32_t offset : w.stringOperands) bytes += Words({offset});
    return bytes;
}

// Byte offset of the instruction after `listing`.
uint32_t After(const std::string& listing) { return uint32_t(qxwriter::AssembleListing(listing).size()); }

class DebugWatches : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        GlobalVariableObject = QxObjectBase_Create(16, VALUE_UNSET, true);
        Runner_InstallDebugWatch();
    }
    // Each watch's answer, after checking its id came back.
    std::vector<std::string> Evaluate(const std::vector<Watch>& watches) {
        std::string payload = Words({uint32_t(watches.size())});
        for (const Watch& w : watches) payload += Encode(w);
        ReplyReader r(Serve(10, payload));
        std::vector<std::string> answers;
        EXPECT_EQ(r.U32(), watches.size());
        for (const Watch& w : watches) {
            EXPECT_EQ(r.U32(), w.id);
            answers.push_back(r.Value());
        }
        EXPECT_EQ(r.Left(), 0u);
        return answers;
    }
};

constexpr char kUnable[] = "string Unable to evaluate";

TEST_F(DebugWatches, AWatchNamesGlobalsThatStayAndReadsItsOwnStrings) {
    // The first watch sets a global new to the game; the second reads it back.
    const std::string set = "push.i 7\npop.v.i global.0\npush.v global.0\nret.v";
    const Watch setter{1, set, {{"watched", {After("push.i 7"), After("push.i 7\npop.v.i global.0")}}}};
    const Watch reader{2, "push.v global.0\nret.v", {{"watched", {0}}}};
    const Watch text{3, "push.s #1\nconv.s.v\nret.v", {}, {"zero", "one"}, {4}};
    EXPECT_EQ(Evaluate({setter, reader, text}), (std::vector<std::string>{"real 7", "real 7", "string one"}));
    EXPECT_EQ(Evaluate({reader}), std::vector<std::string>{"real 7"});
}

TEST_F(DebugWatches, WrongFailingAndEndlessWatchesAreUnableToEvaluateAndTheGameGoesOn) {
    const std::string unset = "push.v global.0\nret.v";
    const Watch cases[] = {
        {1, unset, {{"never_set", {0}}}},                        // a runtime error
        {2, unset, {{"never_set", {8}}}},                        // the patch would land past the code
        {3, unset, {{"never_set", {0xFFFFFFFC}}}},               // ... far past it
        {4, "push.s #0\nconv.s.v\nret.v", {}, {"text"}, {0}},  // a string operand before the code
        {5, "push.s #3\nconv.s.v\nret.v", {}, {"text"}, {4}},  // an index past the watch's strings
        {6, "loop: b loop"},                                       // never ends
        {7, "popz.v\nexit.i"},                                    // refused by the verifier
        {8, "push.i 1\ncall.i #0 0\nret.v", {}, {}, {}, {{"no_such_function", {After("push.i 1")}}}},
    };
    g_Options.errorDialogs = true;
    Runtime_Error_SetCapture(false);
    for (const Watch& w : cases) EXPECT_EQ(Evaluate({w}), std::vector<std::string>{kUnable}) << w.id;
    // Modes, budget and string table as they were; the next watch runs.
    EXPECT_TRUE(g_Options.errorDialogs);
    EXPECT_FALSE(Runtime_Error_Capturing());
    EXPECT_EQ(VM_State().budget, -1);
    EXPECT_TRUE(VM_State().strings.empty());
    EXPECT_FALSE(Runtime_Error_Flag());  // a watch's error never becomes the game's
    Runtime_Error_SetCapture(true);
    EXPECT_EQ(Evaluate({Watch(9, "push.i 5\nconv.i.v\nret.v")}), std::vector<std::string>{"real 5"});
    // An error the game had before the watch is still its own afterwards.
    Runtime_Error_CaptureReport("the game's own", true);
    EXPECT_EQ(Evaluate({cases[0]}), std::vector<std::string>{kUnable});
    EXPECT_TRUE(Runtime_Error_Flag());
    EXPECT_EQ(Runtime_Error_Text(), "the game's own");
    EXPECT_TRUE(Runtime_Error_CapturedFatal());
}

TEST_F(DebugWatches, AWatchSeesThePausedFramesLocals) {
    QxObjectBase* locals = QxObjectBase_Create(4, VALUE_UNSET, true);
    *locals->GetSlot(2) = ScriptValue::FromReal(9);
    VMExec paused;
    paused.locals = locals;
    VM_State().current = &paused;
    EXPECT_EQ(Evaluate({Watch(1, "push.l.v 100002\nret.v")}), std::vector<std::string>{"real 9"});
    EXPECT_EQ(VM_State().current, &paused);
    EXPECT_EQ(paused.callee, nullptr);
    VM_State().current = nullptr;
    QxObjectBase_Release(locals);
}

TEST_F(DebugWatches, ARequestCutInsideAWatchRunsNothingAndIsNotAnswered) {
    const std::string whole = Words({1}) + Encode(Watch(1, "push.i 7\npop.v.i global.0\nexit.i", {{"cut_short", {8}}}));
    for (size_t n = 0; n < whole.size(); n += 3) EXPECT_EQ(Serve(10, whole.substr(0, n)), "") << n;
}

}  // namespace
