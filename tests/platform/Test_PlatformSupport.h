// Shared by the platform tests: a fixture with every module fresh and the platform family
// registered, and a few compiled scripts whose bodies the tests give.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/Test_DataImageSupport.h"
#include "core/Value_Script.h"

namespace platformtest {

// Every module as a fresh process has it, before and after each test; the push names, the
// platform family and the win8 names registered, in start-up's order; runtime errors captured (Runtime_Error_Text is the last);
// both consoles captured.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    qxtest::ConsoleCapture console_;
};

using ScriptBody = std::function<void(int32_t argc, ScriptValue** argv)>;

// Compiled scripts named as given (at most four), bound through a link record as a compiled
// game's are, so that Script_Find and Script_Perform reach them. Each runs the body the test
// set for its index, if any.
class CompiledScripts {
public:
    explicit CompiledScripts(const std::vector<std::string>& names);
    ~CompiledScripts();
    CompiledScripts(const CompiledScripts&) = delete;
    CompiledScripts& operator=(const CompiledScripts&) = delete;

    void Body(int32_t index, ScriptBody body);
};

// The text of a value, or "<real n>" and "<undefined>" for the others, for logs.
std::string Describe(const ScriptValue& value);

}  // namespace platformtest
