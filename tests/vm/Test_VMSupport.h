// Bytecode games for the interpreter's tests: listings assembled by the writer into an image with
// scripts, loaded by the runner's own loader and run through the code objects, as the runner runs
// them. A few builtins of the tests' own record what bytecode hands them.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/Test_DataImageSupport.h"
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

// "kind value" of a value, for comparisons.
std::string Describe(const ScriptValue& value);

}  // namespace vmtest
