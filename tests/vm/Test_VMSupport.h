// Bytecode games for the interpreter's tests: listings assembled by the writer into an image with
// scripts, loaded by the runner's own loader and run through the code objects, as the runner runs
// them. A few builtins of the tests' own record what bytecode hands them.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/Test_DataImageSupport.h"
#include "common/Test_LoopRooms.h"
#include "vm/Test_VMGame.h"
#include "writer/Writer_Assembler.h"

class CInstance;

namespace vmtest {

// What the test builtins and the extension hook saw.
struct Seen {
    std::vector<std::string> log;   // "name: arguments" per call
    std::vector<int32_t> depths;     // vmtest_next's arguments, in order
    std::vector<std::pair<CInstance*, CInstance*>> visits;  // (self, other) of each vmtest_visit
    const void* withTargets = nullptr;
    std::vector<std::string> memlog;  // "name:line" of each frame the allocation log sees  // the target array of the with-loop on top of the stack
};
Seen& Record();

class VMTest : public qxtest::DataImageTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Loads the game and prepares its scripts; false when loading failed.
    bool Load(const std::vector<uint8_t>& image, const std::vector<uint8_t>& debugInfo = {});
    // Load with more builtins registered after the tests' own.
    bool LoadWith(const std::vector<uint8_t>& image, void (*moreBuiltins)());
    // Runs unit 0 for (self, other); the result's text ("real 5", "string hi", "undefined", ...).
    std::string RunMain(CInstance* self = nullptr, CInstance* other = nullptr);
    // The first error the run captured; empty when none.
    std::string Error() const;
};

// Builtins for LoadWith: the compiler-support builtins, with the object model switched on as a
// header with bit 15 would.
void StartModel();

// A listing run as unit 0 and what the run gives: the result's text and a part of the error it
// reports ("" for none).
struct RunCase {
    const char* what;
    std::string listing;
    const char* result;
    const char* error = "";
};
// Test names show the case, not the bytes of the structure (which hold addresses).
inline void PrintTo(const RunCase& c, std::ostream* os) { *os << c.what; }

// A unit that runs `body` (which ends with its own return) under a try hook whose catch code hands
// back the caught error's message.
std::string CatchingTheMessage(const std::string& body);

// `before`, then `handler` under the label "C:", whose offset is written where `before` says
// "%C%" (`before` names no label it does not define).
std::string WithCatchAt(const std::string& before, const std::string& handler);
// A unit whose try hook is verified with a catch of its own, but which reaches the hook on
// another path too, with 4000 pushed as the catch offset, and takes that path; then it throws 7.
std::string CatchOffsetFromAnotherPath();

// A unit's listing from `before` on: then a with-loop over `target` whose body runs `start` and,
// under a try hook, `thrown` (which leaves the value to throw) and the throw; the catch hands the
// caught value to `caught`, which consumes it, and the loop goes on with its next target.
std::string TryInEachPass(const std::string& before, int32_t target, const std::string& start, const std::string& thrown,
                          const std::string& caught);

// Expects the run's `error` to hold `part`, or no error when `part` is empty.
void ExpectError(const std::string& error, const char* part, const char* what);

// Tables of RunCase: each case's listing is unit 0, followed by the fixture's scripts.
class VMTableTest : public VMTest, public ::testing::WithParamInterface<RunCase> {
protected:
    void RunTheCase(const std::vector<qxwriter::AssemblyUnit>& scripts = {}, uint32_t version = 15);
};

// A unit of a game for the real `runner`: its listing leaves a value, which the unit prints.
struct Printed {
    const char* listing;
    const char* line;  // what it prints
};

// A script that is a function inside its block of instructions, as the object model's compiler
// makes them: its listing follows top-level code that does nothing, so that preparing the game
// does not run it. FunctionBlock takes the whole block, which starts with kFunctionTopLevel (the
// offsets a listing pushes count from the block's start).
inline constexpr char kFunctionTopLevel[] = "exit.i\n";
qxwriter::AssemblyUnit FunctionBlock(const std::string& name, const std::string& block);
qxwriter::AssemblyUnit FunctionScript(const std::string& name, const std::string& listing);

// An image with one idle object, one room, `scripts` as its scripts, and the printing units as
// its global-initialisation code; `infoFlags` goes to the header.
std::vector<uint8_t> PrintingImage(const std::vector<Printed>& printed, const std::vector<qxwriter::AssemblyUnit>& scripts,
                                   uint32_t infoFlags);
// A game of one room for the real `runner`. Its code units are the scripts (script k is unit k),
// then the create events of the objects that have one, then the global-initialisation units.
struct RoomGame {
    struct Object {
        std::string name;
        std::string create;  // the create event's listing; "" for none (unit "<name>_Create_0")
    };
    std::vector<Object> objects;
    std::vector<looptest::RoomInstanceSpec> instances;
    std::vector<qxwriter::AssemblyUnit> scripts;
    std::vector<qxwriter::AssemblyUnit> init;
    uint32_t infoFlags = 0;  // the header's
};
std::vector<uint8_t> RoomImage(const RoomGame& game);

// Plays the image in the real `runner` program (with `arguments` before its output file) for
// `frames` frames at least, with its debug-information file beside it when one is given: what it
// wrote to its log and its console.
std::string PlayInRunner(const std::vector<uint8_t>& image, const std::vector<std::string>& arguments, int frames,
                         const std::vector<uint8_t>& debugInfo = {});
// Plays the image in the real `runner` until the game ends by itself (game_end, a fatal error):
// its exit code (-1 when it had to be stopped) and what it wrote to its log and its console.
struct Ended {
    int code = -1;
    std::string text;
};
Ended PlayToEnd(const std::vector<uint8_t>& image, const std::vector<uint8_t>& debugInfo = {});

// Expects the lines, whole lines each, in that order in `text` from `from` on, and no "ERROR"
// anywhere.
void ExpectLinesInOrder(const std::string& text, const std::vector<std::string>& lines, size_t from = 0);

// "kind value" of a value, for comparisons.
std::string Describe(const ScriptValue& value);

}  // namespace vmtest
