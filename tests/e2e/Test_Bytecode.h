// Listings for the bytecode of the whole-program test games: a builtin called with whole-number
// or text arguments, its result left on the stack, and a line for the game's console.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace e2etest {

// Arguments are pushed last first.
inline std::string CallBuiltin(const std::string& builtin, const std::vector<int32_t>& arguments) {
    std::string listing;
    for (auto a = arguments.rbegin(); a != arguments.rend(); ++a) listing += "push.i " + std::to_string(*a) + "\nconv.i.v\n";
    return listing + "call.i " + builtin + " " + std::to_string(arguments.size()) + "\n";
}

inline std::string CallWithText(const std::string& builtin, const std::string& text) {
    return "push.s \"" + text + "\"\nconv.s.v\ncall.i " + builtin + " 1\n";
}

// "<label><value>" on the output console, the value the real that `valueListing` leaves.
inline std::string PrintLine(const std::string& label, const std::string& valueListing) {
    return "push.s \"" + label + "\"\n" + valueListing + "conv.v.s\nadd.s.s\nconv.s.v\ncall.i show_debug_message 1\npopz.v\n";
}

}  // namespace e2etest
