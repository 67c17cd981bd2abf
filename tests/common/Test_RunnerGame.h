// A game of bytecode played by the real `runner` program until it ends by itself, for what a
// game maker meets: one object whose events are listings assembled by the writer, placed once in
// the only room. What the game printed, the files it left and how the program ended are there
// to be checked afterwards.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qxtest {

struct RunnerEvent {
    int32_t type = 0;
    int32_t subtype = 0;
    std::string listing;
};

struct RunnerGame {
    std::string displayName = "runner game";  // names the save area below $XDG_DATA_HOME
    std::vector<RunnerEvent> events;
};

std::vector<uint8_t> RunnerGameImage(const RunnerGame& game);

struct RunnerEnd {
    int exitCode = -1;    // -1: ended by a signal, or stopped after the deadline
    std::string console;  // the output console's log, then the debug console's
};

// Writes the image to `folder` and plays it there headless, `arguments` after the game's, until
// the program ends; one that has not ended after two minutes is stopped and the test fails.
RunnerEnd PlayToEnd(const std::vector<uint8_t>& image, const std::string& folder,
                    const std::vector<std::string>& arguments = {});

// Listing pieces. Each argument piece pushes one value; a call pushes its arguments last first,
// as compiled code does, and leaves the builtin's result on the stack.
std::string PushReal(double value);
std::string PushText(const std::string& text);
std::string PushGlobal(const std::string& name);
std::string CallOf(const std::string& builtin, const std::vector<std::string>& arguments = {});
// The value a piece left, stored in a global, printed by show_debug_message, or dropped.
std::string SetGlobal(const std::string& name, const std::string& value);
std::string Print(const std::string& value);
std::string Drop(const std::string& value);

}  // namespace qxtest
