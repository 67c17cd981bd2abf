// The real `runner` program on a model-on game whose bytecode calls JSON.parse and the number
// formatting methods through function values: a null text parses to null, and toPrecision,
// toExponential and the interpreter's conversion of a real to text write their exponents alike.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "vm/Test_VMSupport.h"

namespace {

using vmtest::Printed;

// callv of the method `path` (a member chain from the global object) with `thisValue` and one
// argument, both listings that leave a variable cell.
std::string CallMethod(const std::string& argument, const std::string& thisValue, const std::string& path) {
    return argument + "\n" + thisValue + "\n" + path + "\ncall.v 1";
}

const std::string kParse = "push.v global.JSON\npush.v -9.parse";

// Each listing leaves its value to show_debug_message, which prints the line. "prototype" is the
// first member name the units use, so it names slot 0, the prototype slot, as the compiler
// arranges it.
const std::vector<std::pair<std::string, std::string>> kUnits = {
    {CallMethod("push.d 2\nconv.d.v", "push.d 123456\nconv.d.v",
                "push.v global.Number\npush.v -9.prototype\npush.v -9.toPrecision"),
     "1.2e+005"},
    {CallMethod("push.d 2\nconv.d.v", "push.d 123456\nconv.d.v",
                "push.v global.Number\npush.v -9.prototype\npush.v -9.toExponential"),
     "1.23e+005"},
    {"push.d 123456789012\nconv.d.s\nconv.s.v", "1.23457e+011"},
    {CallMethod("push.s \"null\"\nconv.s.v", "push.v global.JSON", kParse) + "\ncall.i @@typeof@@ 1", "object"},
    {CallMethod("push.s \"3\"\nconv.s.v", "push.v global.JSON", kParse) + "\ncall.i @@typeof@@ 1", "number"},
};

TEST(VMRunnerModelText, NullParsesToNullAndExponentsHaveThreeDigits) {
    std::vector<Printed> printed;
    std::vector<std::string> lines;
    for (const auto& [listing, line] : kUnits) {
        printed.push_back({listing.c_str(), line.c_str()});
        lines.push_back(line);
    }
    const std::string text = vmtest::PlayInRunner(vmtest::PrintingImage(printed, {}, 0x8000), {}, 1);
    vmtest::ExpectLinesInOrder(text, lines);
}

}  // namespace
