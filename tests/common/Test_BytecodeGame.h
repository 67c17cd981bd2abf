// Small games for the real `runner` program whose events are bytecode listings (the writer's
// assembler), and the runner as a process of its own that a test talks to while it plays: over
// loopback, through files, with signals.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "common/Test_Support.h"
#include "writer/Writer_Objects.h"

namespace bytecodegame {

// One event of an object: its type (0 create, 2 alarm, 3 step, 7 other...), its subtype, and
// its listing.
struct EventCode {
    int32_t type = 0;
    uint32_t subtype = 0;
    std::string listing;
};

struct ObjectCode {
    std::string name;
    std::vector<EventCode> events;
    qxwriter::ObjectPhysicsInfo physics;
};

// One room holding one instance of each object (ids from 100001, placed at `x`, `y` per object),
// run at `roomSpeed` frames a second, with a physics world when asked.
struct GameCode {
    std::vector<ObjectCode> objects;
    std::vector<std::pair<int32_t, int32_t>> places;  // per object; (0, 0) when missing
    int32_t roomSpeed = 30;
    bool physics = false;
    std::string displayName = "bytecodegame";  // names the save area's folder
};
std::vector<uint8_t> Image(const GameCode& game);
// The game's save area under the XDG data home the tests run with, ending in '/'.
std::string SaveFolder(const GameCode& game);

// Listing pieces: each leaves its value on the stack, or, Show, takes one and shows it on the
// console.
std::string Show(const std::string& valueListing);
std::string Text(const std::string& text);
std::string Number(double value);
// The value of `key` in async_load.
std::string AsyncValue(const std::string& key);
// One text of the pieces: each a literal text followed by the text of the value its listing leaves
// (none when the listing is empty).
std::string Joined(const std::vector<std::pair<std::string, std::string>>& pieces);

// The runner playing an image headless in a folder of its own, its consoles written to files
// there. Ended by Stop, or killed when the object goes.
class RunnerProcess {
public:
    explicit RunnerProcess(const std::vector<uint8_t>& image, const std::vector<std::string>& arguments = {});
    ~RunnerProcess();
    RunnerProcess(const RunnerProcess&) = delete;
    RunnerProcess& operator=(const RunnerProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    const qxtest::TempDir& Folder() const { return folder_; }
    // Both consoles' files, the output console's first; and each alone.
    std::string Text() const;
    std::string OutputConsole() const;
    std::string DebugConsole() const;
    // Whether the consoles came to hold the text within the time.
    bool WaitFor(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(60)) const;
    // Whether the process ended within the time; its wait status in *status.
    bool WaitForExit(std::chrono::milliseconds limit, int* status);
    // A SIGTERM, as the session's end or a closed window; true when it then ended with code 0
    // within a minute.
    bool Stop();

private:
    qxtest::TempDir folder_;
    pid_t pid_ = -1;
};

}  // namespace bytecodegame
