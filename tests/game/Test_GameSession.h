// The real game started in-process as `typewords` starts it (its link record, embedded image and
// the runner's services), headless, with what its code draws and plays recorded instead: the
// drawing services, and the builtins draw_set_colour, draw_text, draw_text_ext, audio_play_sound,
// audio_sound_gain, audio_stop_sound and audio_stop_all.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/Test_DataImageSupport.h"
#include "core/Code_LinkInfo.h"
#include "core/Value_Script.h"
#include "game/Game_Assets.h"

class CInstance;

namespace gametest {

// One recorded call: its name and its arguments as text ("draw_text(98,48,\"HI\")").
using CallLog = std::vector<std::string>;

class GameSession {
public:
    // Starts the game in room_intro; `link` in place of the game's own record when given.
    explicit GameSession(const GameCodeLinkInfo* link = nullptr);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    bool Started() const { return started_; }
    std::string Console() const { return console_.Text(); }
    const GameCodeLinkInfo& Link() const { return link_; }

    // An instance of the object in the current room, made without its create event, as a test
    // needs it: every own variable unset.
    CInstance* AddInstance(game::Object object);
    int32_t Frames(int32_t count);

    // Runs script `code` on self; the arguments are taken over and released afterwards.
    ScriptValue RunScript(int32_t code, CInstance* self, std::initializer_list<ScriptValue> args);
    // The calls recorded since the last Take, in order.
    CallLog TakeCalls();

    // A key that went down in this step, with the last character typed (0: leave it).
    static void PressKey(int32_t key, char typed = 0);

private:
    GameCodeLinkInfo link_{};
    bool started_ = false;
    qxtest::ConsoleCapture console_;
};

// Values a test hands over: each holds its own references.
ScriptValue Text(const char* text);
ScriptValue Real(double value);
ScriptValue Copy(const ScriptValue& value);

}  // namespace gametest
