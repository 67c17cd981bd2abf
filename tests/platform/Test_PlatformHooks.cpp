// The platform's frame hooks: the one-frame pause after the window loses activation, and the
// deferred script calls drained by the asynchronous stage.
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/Test_LoopGame.h"
#include "core/Error_Runtime.h"
#include "core/Thread_Lock.h"
#include "core/Value_Script.h"
#include "platform/Platform_Hooks.h"
#include "platform/Test_PlatformSupport.h"
#include "runner/Runner_LoopStages.h"

namespace {

using platformtest::Describe;

// Checks work handed over for the frame loop to do later: a lost activation that os_is_paused
// reports for one frame, and script calls that wait in a queue. The pause test steps a small game
// frame by frame and reads its console after each. The queue tests give compiled scripts C++
// bodies, most of which log name and arguments. A queued call is a flat run of values, the script
// index, the argument count and then the arguments, so producers must add it whole under the
// queue's lock.
TEST(PlatformPause, LosingActivationPausesForOneFrameWithItsConsoleLines) {
    looptest::GameSpec spec;
    spec.objects.push_back({"obj_probe", {{3, 0}}});  // a step event
    spec.rooms.push_back({"room_one", 30, false, "", {{0, 0, "obj_probe", 100001}}});
    looptest::LoopGame game(spec);
    std::vector<double> seen;
    // The step event runs once a frame, so `seen` gets one entry per frame.
    game.On("obj_probe_3_0", [&seen](CInstance* self, CInstance* other) {
        seen.push_back(looptest::CallBuiltin("os_is_paused", self, other, {}));
    });
    ASSERT_TRUE(game.Start());
    const auto linesSince = [&game](size_t from) { return game.Console().substr(from); };

    game.Frames(1);
    size_t mark = game.Console().size();
    Platform_RegisterPauseEvent();
    Platform_RegisterPauseEvent();  // two losses between the same frames make one paused frame
    game.Frames(1);
    EXPECT_NE(linesSince(mark).find("Pause event has been registered for this frame\n"), std::string::npos);
    mark = game.Console().size();
    // The pause ends at this frame, whose step already reads 0. Two registrations counted
    // separately would have given 0, 1, 1, 0 in `seen`.
    game.Frames(1);
    EXPECT_NE(linesSince(mark).find("Pause event has been unregistered\n"), std::string::npos);
    mark = game.Console().size();
    game.Frames(1);
    EXPECT_EQ(linesSince(mark).find("Pause event"), std::string::npos);
    EXPECT_EQ(seen, (std::vector<double>{0, 1, 0, 0}));
}

class PlatformQueue : public platformtest::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Only indexes 0 to 2 exist, so tests use 3 for a script that cannot be found.
        scripts_.emplace(std::vector<std::string>{"scr_0", "scr_1", "scr_2"});
        for (int32_t k = 0; k < 3; ++k) {
            scripts_->Body(k, [this, k](int32_t argc, ScriptValue** argv) {
                std::string line = "scr_" + std::to_string(k) + "(";
                for (int32_t a = 0; a < argc; ++a) line += (a ? ", " : "") + Describe(*argv[a]);
                log_.push_back(line + ")");
            });
        }
    }

    // The queue takes its own references to the arguments, so the caller's are released here at
    // once.
    static void Queue(int32_t script, std::vector<ScriptValue> args) {
        Platform_QueueScriptCall(script, int32_t(args.size()), args.data());
        for (ScriptValue& arg : args) arg.FreePayload();
    }
    static ScriptValue Text(const char* text) {
        ScriptValue value = ScriptValue::OfKind(VALUE_UNDEFINED);
        value.InitString(text);
        return value;
    }

    // The script bodies capture this fixture and write to log_, so they go before the base fixture
    // is taken down.
    void TearDown() override {
        scripts_.reset();
        PlatformTest::TearDown();
    }

    // Optional, so that the scripts are built after the base SetUp and destroyed before the base
    // TearDown.
    std::optional<platformtest::CompiledScripts> scripts_;
    std::vector<std::string> log_;
};

TEST_F(PlatformQueue, QueuedCallsRunInOrderFromTheAsynchronousStage) {
    Queue(1, {ScriptValue::FromReal(7), Text("seven")});
    Queue(0, {});
    Queue(2, {Text("last")});
    Async_ProcessRequests();
    EXPECT_EQ(log_, (std::vector<std::string>{"scr_1(<real 7>, seven)", "scr_0()", "scr_2(last)"}));
    log_.clear();
    // A second drain finds nothing, so calls are removed as they run.
    Async_ProcessRequests();
    EXPECT_TRUE(log_.empty());
}

TEST_F(PlatformQueue, ACallQueuedByAQueuedScriptRunsInTheSameDrain) {
    // Replaces the logging body from SetUp. The nested call joins the end of the queue, so scr_1,
    // which was already waiting, runs before it.
    scripts_->Body(0, [this](int32_t, ScriptValue**) {
        log_.push_back("scr_0 queues scr_2");
        // The drain holds the lock while scripts run; the lock is re-entrant.
        Queue(2, {Text("nested")});
    });
    Queue(0, {});
    Queue(1, {});
    Platform_RunQueuedScripts();
    EXPECT_EQ(log_, (std::vector<std::string>{"scr_0 queues scr_2", "scr_1()", "scr_2(nested)"}));
}

TEST_F(PlatformQueue, ValuesThatCannotStartACallAreDroppedOneByOne) {
    // Values pushed singly make a call only together, so a producer holds the lock over the whole
    // group. "stray" and -1 cannot be script indexes and are dropped; then 2, 0 gives scr_2() and
    // 1, 2, a, b gives scr_1(a, b).
    CMutex& lock = Platform_ScriptCallLock();
    lock.Lock();
    for (ScriptValue value : {Text("stray"), ScriptValue::FromReal(-1), ScriptValue::FromReal(2), ScriptValue::FromReal(0),
                              ScriptValue::FromReal(1), ScriptValue::FromReal(2), Text("a"), Text("b")}) {
        Platform_EnqueueScriptValue(value);
        value.FreePayload();
    }
    lock.Unlock();
    // A call of a script that does not exist, and a count that says more than the queue holds.
    Queue(3, {Text("lost")});
    Queue(0, {});
    // Script 1 announces five arguments but only one value is left, so the count is cut to 1 and
    // the call runs as scr_1(<real 9>).
    Platform_EnqueueScriptValue(ScriptValue::FromReal(1));
    Platform_EnqueueScriptValue(ScriptValue::FromReal(5));
    Platform_EnqueueScriptValue(ScriptValue::FromReal(9));
    Platform_RunQueuedScripts();
    EXPECT_EQ(log_, (std::vector<std::string>{"scr_2()", "scr_1(a, b)", "scr_0()", "scr_1(<real 9>)"}));
}

TEST_F(PlatformQueue, QueuedArgumentsKeepTheirReferencesUntilTheCallIsDone) {
    ScriptValue shared = Text("shared");
    ScriptString* string = shared.str;
    ASSERT_EQ(string->refCount, 1);
    Platform_QueueScriptCall(2, 1, &shared);
    EXPECT_EQ(string->refCount, 2);
    scripts_->Body(2, [&](int32_t argc, ScriptValue** argv) {
        ASSERT_EQ(argc, 1);
        // The same string object arrives, not a copy of its text.
        EXPECT_EQ(argv[0]->str, string);
    });
    Platform_RunQueuedScripts();
    EXPECT_EQ(string->refCount, 1);
    // Released also when the call finds no script.
    Platform_QueueScriptCall(3, 1, &shared);
    Platform_RunQueuedScripts();
    EXPECT_EQ(string->refCount, 1);
    shared.FreePayload();
}

TEST_F(PlatformQueue, AProducerOnAnotherThreadAddsWholeCalls) {
    std::thread producer([] {
        // Each call carries i and -i, so values from two calls mixed together would break the
        // pairing that the body checks.
        for (int i = 0; i < 200; ++i) {
            ScriptValue args[] = {ScriptValue::FromReal(i), ScriptValue::FromReal(-i)};
            Platform_QueueScriptCall(1, 2, args);
        }
    });
    int32_t calls = 0;
    // Bodies run on the draining thread, so `calls` needs no lock. It also serves as the next
    // expected i, which checks the order.
    scripts_->Body(1, [&calls](int32_t argc, ScriptValue** argv) {
        ASSERT_EQ(argc, 2);
        EXPECT_EQ(argv[0]->real, -argv[1]->real);
        EXPECT_EQ(argv[0]->real, calls);
        ++calls;
    });
    // Drain while the producer runs, then once more: on a loaded machine it may finish after the loop.
    for (int tries = 0; calls < 200 && tries < 100000; ++tries) Platform_RunQueuedScripts();
    // After the join nothing more can be queued, so the last drain must bring the total to 200.
    producer.join();
    Platform_RunQueuedScripts();
    EXPECT_EQ(calls, 200);
}

TEST_F(PlatformQueue, AFailingScriptIsReportedAndTheDrainGoesOn) {
    scripts_->Body(0, [](int32_t, ScriptValue**) { Error_ReportRuntime("scr_0 failed", false); });
    Queue(0, {});
    Queue(1, {});
    Platform_RunQueuedScripts();
    EXPECT_EQ(log_, (std::vector<std::string>{"scr_1()"}));
    // The report is headed with the name of the script that failed, while scr_1 in the log shows
    // that the drain went on.
    EXPECT_EQ(Runtime_Error_Text(), "In script scr_0:\nscr_0 failed");
}

}  // namespace
