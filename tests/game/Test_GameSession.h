// The real game started in-process as `typewords` starts it (its link record, embedded image and
// the runner's services), headless, with what its code draws, plays and opens recorded instead:
// the drawing services, and the builtins draw_set_colour, draw_text, draw_text_ext, draw_line,
// draw_circle, audio_play_sound, audio_sound_gain, audio_stop_sound, audio_stop_all and url_open.
// audio_is_playing answers for what was started and not stopped since.
//
// Frames run without the frame wait; input reaches the game between frames through the window
// layer's entry points, as a person's keys and mouse do.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/Test_DataImageSupport.h"
#include "core/Code_LinkInfo.h"
#include "core/Value_Script.h"
#include "game/Game_Assets.h"
#include "game/Game_Names.h"

class CInstance;

namespace gametest {

// One recorded call: its name and its arguments as text ("draw_text(98,48,\"HI\")").
using CallLog = std::vector<std::string>;

class GameSession {
public:
    // Starts the game in room_intro; `link` in place of the game's own record when given, and
    // `options` on the command line after the program's name ("-playback run.rec").
    explicit GameSession(const GameCodeLinkInfo* link = nullptr, const std::string& options = "");
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    bool Started() const { return started_; }
    std::string Console() const { return console_.Text(); }
    const GameCodeLinkInfo& Link() const { return link_; }

    // An instance of the object in the current room, made without its create event, as a test
    // needs it: every own variable unset.
    CInstance* AddInstance(game::Object object);
    // Runs up to `count` frames while the game runs, each with its draw events; how many ran.
    int32_t Frames(int32_t count);
    // Runs frames until `done` holds (checked before each); false when `limit` frames ran first
    // or the game ended.
    bool RunUntil(const std::function<bool()>& done, int32_t limit);

    // ---- input, between frames ----
    // The key goes down (typing `typed` when given), one frame runs, the key goes up.
    void Press(int32_t key, char typed = 0);
    // The pointer to (x, y) in the room's pixels.
    void MoveMouse(int32_t x, int32_t y);
    // The left button goes down at (x, y), stays down across a frame boundary and goes up: two
    // frames.
    void Click(int32_t x, int32_t y);

    // ---- what the game holds ----
    // The room the game is in, and the live instances of an object there.
    int32_t Room() const;
    int32_t Count(game::Object object) const;
    // Own variable `slot` (element `index`) of the object's first live instance; 0 when none.
    static double Var(game::Object object, game::OwnSlot slot, int32_t index = ARRAY_INDEX_NONE);
    static std::string TextOf(game::Object object, game::OwnSlot slot, int32_t index = ARRAY_INDEX_NONE);
    // Entry `index` of the list in the object's own variable `slot`.
    static std::string ListText(game::Object object, game::OwnSlot slot, int32_t index);
    static double ListReal(game::Object object, game::OwnSlot slot, int32_t index);
    static double ListSize(game::Object object, game::OwnSlot slot);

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

// The calls of `log` that begin with `prefix`.
CallLog Only(const CallLog& log, const std::string& prefix);

// Values a test hands over: each holds its own references.
ScriptValue Text(const char* text);
ScriptValue Real(double value);
ScriptValue Copy(const ScriptValue& value);

}  // namespace gametest
