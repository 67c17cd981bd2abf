#include "platform/Platform_Hooks.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Script_Table.h"
#include "core/Thread_Lock.h"
#include "data/DS_Sequence.h"
#include "platform/Achievement_Cache.h"
#include "platform/Platform_Layer.h"
#include "platform/Platform_Scratch.h"

namespace {

struct HookState {
    bool pauseRequested = false;
    bool paused = false;
    // The queue is the platform's own: a script can neither reach it by index nor destroy it,
    // and a game restart, which destroys the scripts' structures, leaves it alone.
    std::unique_ptr<CDS_Queue> queue;
};
HookState g_hooks;

// The next value of the queue, copied out.
ScriptValue TakeValue(CDS_Queue& queue) {
    ScriptValue value = ScriptValue::OfKind(VALUE_UNDEFINED);
    if (const ScriptValue* head = queue.Dequeue()) value.Assign(*head);
    return value;
}

// One call whose script index has been taken: its arguments, then the run. A count that says
// more than the queue holds takes what is there.
void RunQueuedCall(CDS_Queue& queue, int32_t script) {
    ScopedValue countValue(TakeValue(queue));
    const int32_t count = std::clamp(countValue->AsInt32(), 0, queue.Size());
    std::vector<ScriptValue> arguments;
    arguments.reserve(size_t(count));
    for (int32_t k = 0; k < count; ++k) arguments.push_back(TakeValue(queue));

    ScriptArguments holder{arguments.data(), count, count};
    ScopedValue result;
    {
        ScratchInstance scratch;
        Script_Perform(script, scratch.Get(), scratch.Get(), count, *result, &holder);
    }
    // A run releases its arguments; an index without a script leaves them to us.
    for (ScriptValue& argument : arguments) argument.FreePayload();
    if (Runtime_Error_Flag()) Error_ReportRuntime(Runtime_Error_Text().c_str(), false);
}

}  // namespace

void Platform_Tick() {
    Platform_Update();
    AchievementCache_Process();
    Platform_ProcessPauseEvent();
}

void Platform_Shutdown() {
    AchievementCache_Save();
    Platform_Finalise();
}

void Platform_RegisterPauseEvent() { g_hooks.pauseRequested = true; }

void Platform_ProcessPauseEvent() {
    if (g_hooks.pauseRequested) {
        dbg_printf("Pause event has been registered for this frame\n");
        g_hooks.paused = true;
        g_hooks.pauseRequested = false;
    } else if (g_hooks.paused) {
        dbg_printf("Pause event has been unregistered\n");
        g_hooks.paused = false;
    }
}

bool Platform_IsPaused() { return g_hooks.paused; }

void Platform_ProcessEvents() {}

void Platform_RunQueuedScripts() {
    CMutex& lock = Platform_ScriptCallLock();
    lock.Lock();
    while (g_hooks.queue && g_hooks.queue->Size() > 0) {
        ScopedValue start(TakeValue(*g_hooks.queue));
        // A value that cannot start a call is dropped alone; the next one is read as a start.
        if (start->Kind() != VALUE_REAL || !(start->real >= 0)) continue;
        RunQueuedCall(*g_hooks.queue, start->AsInt32());
    }
    // Taken values stay in their slots until overwritten; an emptied queue lets go of them.
    if (g_hooks.queue) g_hooks.queue->Clear();
    lock.Unlock();
}

CMutex& Platform_ScriptCallLock() {
    static CMutex lock("comsvslcallbacks");
    return lock;
}

void Platform_EnqueueScriptValue(const ScriptValue& value) {
    if (!g_hooks.queue) g_hooks.queue = std::make_unique<CDS_Queue>();
    g_hooks.queue->Enqueue(value);
}

void Platform_QueueScriptCall(int32_t script, int32_t argc, const ScriptValue* args) {
    CMutex& lock = Platform_ScriptCallLock();
    lock.Lock();
    Platform_EnqueueScriptValue(ScriptValue::FromReal(script));
    Platform_EnqueueScriptValue(ScriptValue::FromReal(argc));
    for (int32_t k = 0; k < argc; ++k) Platform_EnqueueScriptValue(args[k]);
    lock.Unlock();
}

void Platform_ResetHooks() {
    CMutex& lock = Platform_ScriptCallLock();
    lock.Lock();
    g_hooks = HookState{};
    lock.Unlock();
}
