/*
 * Turns bytecode listings into a game image and plays it with the real runner as a child process.
 * Image gives each event a code entry of its own and each object one instance in a single room,
 * while the listing helpers return text that can be strung together into an event. RunnerProcess
 * writes the image into its folder, starts the runner there and reads the console files afresh on
 * every query. Its pid_ is positive while there is a child to signal or reap, and -1 once that
 * child was reaped.
 */
#include "common/Test_BytecodeGame.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "common/Test_Program.h"
#include "writer/Writer_Assembler.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_Image.h"
#include "writer/Writer_Room.h"

namespace bytecodegame {

std::vector<uint8_t> Image(const GameCode& game) {
    qxwriter::ImageWriter writer;
    qxwriter::HeaderInfo header;
    header.displayName = game.displayName;
    header.roomOrder = {0};
    qxwriter::AddHeaderChunk(writer, header);
    std::vector<qxwriter::AssemblyUnit> units;
    std::vector<std::optional<qxwriter::ObjectInfo>> objects;
    for (const ObjectCode& code : game.objects) {
        qxwriter::ObjectInfo object;
        object.name = code.name;
        object.physics = code.physics;
        for (const EventCode& event : code.events) {
            // The event takes the index that the push_back below is about to fill, so the two must
            // stay in this order. Two events on the first object and one on the second get entries
            // 0, 1 and 2.
            object.events[size_t(event.type)].push_back({event.subtype, {int32_t(units.size())}});
            units.push_back({code.name + "_" + std::to_string(event.type) + "_" + std::to_string(event.subtype),
                             event.listing});
        }
        objects.push_back(object);
    }
    qxwriter::AddObjectChunk(writer, objects, header.version);
    qxwriter::RoomInfo room;
    room.name = "room_first";
    room.speed = game.roomSpeed;
    room.physics = game.physics;
    for (size_t i = 0; i < game.objects.size(); ++i) {
        qxwriter::RoomInstanceInfo instance;
        // An object beyond the end of `places` keeps the default position.
        if (i < game.places.size()) std::tie(instance.x, instance.y) = game.places[i];
        instance.object = int32_t(i);
        instance.id = 100001 + int32_t(i);
        room.instances.push_back(instance);
    }
    qxwriter::AddRoomChunk(writer, {room}, header.version);
    qxwriter::AddAssembledCode(writer, units, header.version);
    writer.AddStringChunk();
    return writer.Build();
}

std::string SaveFolder(const GameCode& game) {
    const char* home = std::getenv("XDG_DATA_HOME");
    return std::string(home ? home : "") + "/" + game.displayName + "/";
}

// The text goes between the quotes as it is, so any escaping is up to the caller. The conversion
// to a variable value matches what the call in Show takes.
std::string Text(const std::string& text) { return "push.s \"" + text + "\"\nconv.s.v\n"; }

std::string Number(double value) {
    char text[64];
    // Seventeen significant digits bring every finite double back exactly: 0.1 is written as
    // 0.10000000000000001.
    std::snprintf(text, sizeof text, "push.d %.17g\nconv.d.v\n", value);
    return text;
}

std::string Show(const std::string& valueListing) {
    // The call leaves its own result on the stack; popz.v drops it, so pieces can follow one
    // another without the stack growing.
    return valueListing + "call.i show_debug_message 1\npopz.v\n";
}

std::string AsyncValue(const std::string& key) {
    // Arguments are pushed last to first: the key, then the map.
    return Text(key) + "push.b.v async_load\ncall.i ds_map_find_value 2\n";
}

// One string stays on the stack and grows by add.s.s, so each value is converted to a string
// before it is added. {"n=", Number(5)} followed by {";", ""} appends "n=", the text of 5, then
// ";".
std::string Joined(const std::vector<std::pair<std::string, std::string>>& pieces) {
    std::string listing = "push.s \"\"\n";
    for (const auto& [literal, value] : pieces) {
        listing += "push.s \"" + literal + "\"\nadd.s.s\n";
        if (!value.empty()) listing += value + "conv.v.s\nadd.s.s\n";
    }
    return listing + "conv.s.v\n";
}

RunnerProcess::RunnerProcess(const std::vector<uint8_t>& image, const std::vector<std::string>& arguments) {
    qxtest::WriteFile(folder_.File("game.win"), std::string(image.begin(), image.end()));
    std::vector<std::string> command = {qxtest::BinaryDir() + "/runner", "-game", folder_.File("game.win")};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.insert(command.end(),
                   {"-headless", "-output", folder_.File("out.log"), "-debugoutput", folder_.File("debug.log")});
    pid_ = qxtest::Spawn(command, folder_.Path());
}

RunnerProcess::~RunnerProcess() {
    if (pid_ <= 0) return;
    // SIGKILL cannot be caught, so the blocking wait ends and leaves no zombie. folder_ is
    // destroyed after this body, when the runner no longer uses it.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

std::string RunnerProcess::Text() const { return OutputConsole() + DebugConsole(); }
std::string RunnerProcess::OutputConsole() const { return qxtest::ReadFile(folder_.File("out.log")); }
std::string RunnerProcess::DebugConsole() const { return qxtest::ReadFile(folder_.File("debug.log")); }

bool RunnerProcess::WaitFor(const std::string& text, std::chrono::seconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        // The whole text is searched each time, so text printed before the call counts too.
        if (Text().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool RunnerProcess::WaitForExit(std::chrono::milliseconds limit, int* status) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0) {
        if (waitpid(pid_, status, WNOHANG) == pid_) {
            // A reaped pid may be given to another process, so it is forgotten here, and neither
            // Stop nor the destructor can signal it.
            pid_ = -1;
            return true;
        }
        // The deadline is checked after waitpid, so even a limit of zero polls once.
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool RunnerProcess::Stop() {
    if (pid_ <= 0) return false;
    kill(pid_, SIGTERM);
    int status = 0;
    // A runner that dies of the signal itself fails WIFEXITED and gives false. One still alive
    // after the minute keeps its pid_ and is killed by the destructor.
    return WaitForExit(std::chrono::minutes(1), &status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bytecodegame
