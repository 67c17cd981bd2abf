/*
 * Builds a one-object game image in memory, writes it to disk and plays it with the built runner
 * as a child process. The small listing functions compose text: the push pieces and CallOf leave a
 * value on the stack, SetGlobal, Print and Drop consume one, and the joined text becomes the
 * listing of a RunnerEvent. RunnerGameImage turns those events into chunks, and PlayToEnd runs the
 * finished bytes and gathers the exit code and both logs.
 */
#include "common/Test_RunnerGame.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "common/Test_LoopRooms.h"
#include "common/Test_Program.h"
#include "common/Test_Support.h"
#include "writer/Writer_Assembler.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_ChunksCode.h"
#include "writer/Writer_Objects.h"

namespace qxtest {

std::vector<uint8_t> RunnerGameImage(const RunnerGame& game) {
    qxwriter::ImageWriter writer;
    qxwriter::HeaderInfo header;
    header.displayName = game.displayName;
    header.roomOrder = {0};
    qxwriter::AddHeaderChunk(writer, header);
    qxwriter::ObjectInfo object;
    object.name = "obj_game";
    std::vector<qxwriter::AssemblyUnit> units;
    for (const RunnerEvent& event : game.events) {
        // units.size() is read before the matching push below, so it is the index of the unit that
        // is about to be added: 0 for the first event, 1 for the second.
        object.events[size_t(event.type)].push_back({uint32_t(event.subtype), {int32_t(units.size())}});
        units.push_back({"obj_game_" + std::to_string(event.type) + "_" + std::to_string(event.subtype), event.listing});
    }
    qxwriter::AddObjectChunk(writer, {object}, header.version);
    looptest::RoomSpec room;
    room.name = "room_game";
    room.instances = {{0, 0, 0, 100001}};
    looptest::AddRoomChunk(writer, {room});
    qxwriter::AddAssembledCode(writer, units, header.version);
    writer.AddStringChunk();
    return writer.Build();
}

namespace {
constexpr auto kDeadline = std::chrono::minutes(2);

// The exit code once the child has ended; -1 when it was ended by a signal or had to be stopped.
int WaitForEnd(pid_t pid) {
    const auto until = std::chrono::steady_clock::now() + kDeadline;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            // The failure is recorded here, so a caller that only looks at the console still sees
            // the test fail.
            ADD_FAILURE() << "the game did not end by itself";
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Number(double value) {
    char text[64];
    // Seventeen significant digits are enough for any double to read back unchanged; 0.1 is
    // written as 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}
}  // namespace

RunnerEnd PlayToEnd(const std::vector<uint8_t>& image, const std::string& folder,
                    const std::vector<std::string>& arguments) {
    WriteFile(folder + "/game.win", std::string(image.begin(), image.end()));
    std::vector<std::string> command = {BinaryDir() + "/runner", "-game", folder + "/game.win"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.insert(command.end(), {"-headless", "-output", folder + "/out.log", "-debugoutput", folder + "/debug.log"});
    RunnerEnd end;
    const pid_t pid = Spawn(command, folder);
    EXPECT_GT(pid, 0);
    if (pid <= 0) return end;
    end.exitCode = WaitForEnd(pid);
    end.console = ReadFile(folder + "/out.log") + ReadFile(folder + "/debug.log");
    return end;
}

std::string PushReal(double value) { return "push.d " + Number(value) + "\nconv.d.v\n"; }
std::string PushText(const std::string& text) { return "push.s \"" + text + "\"\nconv.s.v\n"; }
std::string PushGlobal(const std::string& name) { return "push.v global." + name + "\n"; }

std::string CallOf(const std::string& builtin, const std::vector<std::string>& arguments) {
    std::string listing;
    // For the arguments {a, b} this emits b, then a, then the call with a count of 2, which leaves
    // the first argument on top of the stack.
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) listing += *it;
    return listing + "call.i " + builtin + " " + std::to_string(arguments.size()) + "\n";
}

std::string SetGlobal(const std::string& name, const std::string& value) { return value + "pop.v.v global." + name + "\n"; }
// The builtin's result is dropped, so the piece leaves the stack as it found it.
std::string Print(const std::string& value) { return Drop(CallOf("show_debug_message", {value})); }
std::string Drop(const std::string& value) { return value + "popz.v\n"; }

}  // namespace qxtest
