// The debugger's watch expressions run in the interpreter: the peer's code is checked by the
// verifier like the image's, runs for the paused frame (or a scratch instance) under an
// instruction budget, with errors captured and no dialog, and leaves the game as it found it.
#include "runner/Runner_DebugWatch.h"

#include <cstring>
#include <memory>

#include "core/Code_Support.h"
#include "core/Error_Runtime.h"
#include "core/Options_Runner.h"
#include "instance/Instance_Core.h"
#include "net/Debug_Watch.h"
#include "vm/VM_Buffer.h"
#include "vm/VM_Debug.h"
#include "vm/VM_Exec.h"
#include "vm/VM_Instruction.h"
#include "vm/VM_State.h"

namespace {

// Enough for any expression a person watches; an endless loop ends here instead of the game.
constexpr int64_t kWatchInstructions = 1000000;
// A push with an operand of the string type: its operand indexes the interpreter's string table.
constexpr uint32_t kPushString = 0xC0000000u | (uint32_t(VM_TYPE_STRING) << 16);

void Nothing() {}

// What a watch changes while it runs and gives back afterwards: the error modes, the budget, the
// debug loop's state (no step stops inside a watch) and the debugger's hooks (no tick, and no
// wait at a break word, inside a request being served), and the string table the watch's strings
// join.
class WatchScope {
public:
    explicit WatchScope(const std::vector<std::string>& strings)
        : capture_(Runtime_Error_Capturing()),
          errorFlag_(Runtime_Error_Flag()),
          errorText_(Runtime_Error_Text()),
          errorFatal_(Runtime_Error_CapturedFatal()),
          dialogs_(g_Options.errorDialogs),
          budget_(VM_State().budget),
          budgetLeft_(VM_State().budgetLeft),
          debug_(VM_DebugState()),
          hooks_(VM_DebugHooks()),
          imageStrings_(VM_State().strings.size()) {
        Runtime_Error_SetCapture(true);
        g_Options.errorDialogs = false;
        Runtime_Error_ClearFlag();
        VMState& vm = VM_State();
        vm.budget = vm.budgetLeft = kWatchInstructions;
        vm.debug.stepMode = VM_STEP_NONE;
        vm.debug.breakRequest = false;
        VMDebugHooks quiet = hooks_;
        quiet.tick = Nothing;
        quiet.waitWhilePaused = Nothing;
        VM_SetDebugHooks(quiet);
        for (const std::string& text : strings) vm.strings.push_back(text.c_str());
    }
    ~WatchScope() {
        VMState& vm = VM_State();
        vm.strings.resize(imageStrings_);
        VM_SetDebugHooks(hooks_);
        vm.debug = debug_;
        vm.budget = budget_;
        vm.budgetLeft = budgetLeft_;
        g_Options.errorDialogs = dialogs_;
        // The game's error flag is as the watch found it: a watch's error is never the game's.
        Runtime_Error_ClearFlag();
        if (errorFlag_) Runtime_Error_CaptureReport(errorText_.c_str(), errorFatal_);
        Runtime_Error_SetCapture(capture_);
    }
    WatchScope(const WatchScope&) = delete;
    WatchScope& operator=(const WatchScope&) = delete;

    // The first index of the watch's strings in the interpreter's table.
    size_t FirstString() const { return imageStrings_; }

private:
    bool capture_;
    bool errorFlag_;
    std::string errorText_;
    bool errorFatal_;
    bool dialogs_;
    int64_t budget_;
    int64_t budgetLeft_;
    VMDebugState debug_;
    VMDebugHooks hooks_;
    size_t imageStrings_;
};

// The watch's string pushes, made pushes from the interpreter's table where its strings sit from
// `first` on; false for an index past the watch's table.
bool PlaceStrings(const DebugWatchCode& watch, std::vector<uint8_t>& code, size_t first) {
    for (const uint32_t at : watch.stringOperands) {
        uint32_t index;
        std::memcpy(&index, code.data() + at, 4);
        if (index >= watch.strings.size()) return false;
        const uint32_t operand = uint32_t(first + index);
        std::memcpy(code.data() + at - 4, &kPushString, 4);
        std::memcpy(code.data() + at, &operand, 4);
    }
    return true;
}

bool EvaluateWatch(const DebugWatchCode& watch, ScriptValue& result) {
    WatchScope scope(watch.strings);
    std::vector<uint8_t> code = watch.code;
    if (code.empty() || !PlaceStrings(watch, code, scope.FirstString())) return false;
    VMBlock block;
    block.size = int32_t(code.size());
    block.instructions = code.data();
    block.name = "watch";
    block.extraStrings = int32_t(watch.strings.size());
    if (!block.Prepare()) return false;
    CCode unit(-1, 0);
    unit.m_pBytecode = &block;

    // Self and other are the paused frame's; without one, an instance of no room that goes with
    // the watch, so that nothing it sets is left in the game.
    const VMExec* frame = VM_State().current;
    std::unique_ptr<CInstance> scratch;
    CInstance* self = frame ? frame->self : nullptr;
    CInstance* other = frame ? frame->other : nullptr;
    if (!frame) {
        scratch.reset(new CInstance(0, 0, 0, 0, false));
        self = other = scratch.get();
    }
    VM_ExecCode(&unit, self, other, &result, frame ? frame->locals : nullptr, 0, nullptr);
    unit.m_pBytecode = nullptr;
    if (Runtime_Error_Flag() || VM_State().budgetLeft == 0) {
        result.FreePayload();
        result = ScriptValue::OfKind(VALUE_UNSET);
        return false;
    }
    return true;
}

}  // namespace

void Runner_InstallDebugWatch() { Debug_InstallWatchHooks({EvaluateWatch}); }
