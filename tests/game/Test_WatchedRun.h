// The real `typewords` program played by a recording, as "-playback" replays one, and watched on a
// virtual X screen of its own: what each scene of the cheat run looks like and how many frames the
// program had played whenever the screen was read. The screen test checks the shots; the frame
// rate benchmark reads the frames played over time. Neither needs a test framework here.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "input/IO_Record.h"

namespace gametest {

// ---- the recording ----

// Frame by frame what the player does; keys and buttons go down for one frame and up the next.
class Recording {
public:
    void Idle(int32_t frames);
    void Key(int32_t key, char typed);
    // The left button held across a frame boundary.
    void Click(int32_t x, int32_t y);
    // A row of the title menu, as the menu lays them out.
    void ClickRow(int32_t row) { Click(100, 472 + 32 * row); }
    // Any letter, every other frame: reads each dialogue line once it is shown and, with the cheat
    // on, types every word.
    void Tap(int32_t taps);
    // A letter goes down in every frame, A and B taking turns, each going up as the other goes down.
    void Rattle(int32_t frames);
    int32_t Frames() const { return int32_t(frames_.size()); }
    void Save(const std::string& path) const;

private:
    IO_FrameState& Next();

    IO_FrameState state_;
    std::vector<IO_FrameState> frames_;
};

// Frames of the cheat run's recording (below) where the screen is looked at: the opening's white
// wipe, where it has reached across most rows; the title with its menu, before the first click;
// the credits menu; the fade from the choice of a difficulty to the round; and, counted from the
// first frame of the result screen's strobe, its first two seconds after the strobe, while the
// spray spreads.
struct FrameSpan {
    int64_t first, last;
    bool Holds(int64_t frame) const { return frame >= first && frame <= last; }
};
inline constexpr FrameSpan kWipeFrames{24, 88}, kTitleFrames{100, 298}, kCreditsFrames{308, 340},
    kFadeFrames{364, 636};
inline constexpr FrameSpan kSprayFrames{20, 140};  // after the strobe began

// The title, the credits, the cheat switched on, the slowest difficulty, a missed word survived,
// the run won and the result screen's prompts (the definition tells it step by step).
Recording CheatRun();

// Waits for the child's exit; its status, or nothing when it did not end in time (it is then
// stopped).
std::optional<int> WaitForExit(pid_t pid, std::chrono::seconds limit);

// ---- the screen ----

inline constexpr int32_t kScreenWidth = 1280, kScreenHeight = 768;

struct Rgb {
    int r, g, b;
};
inline constexpr Rgb kMagenta{255, 0, 255}, kCyan{0, 255, 255}, kRed{255, 0, 0}, kBlack{0, 0, 0},
    kWhite{255, 255, 255};

// The screen as RGBA rows, as a person sees it.
struct Shot {
    std::vector<uint8_t> rgba;
    Rgb At(int32_t x, int32_t y) const;
    bool Is(int32_t x, int32_t y, Rgb want, int tolerance = 8) const;
    // The same colour at five places spread over the screen: one colour over all of it. (The
    // rows chosen are clear of the result screen's scanlines, and the places of its dark corners.)
    bool Filled(Rgb want) const;
    bool Any(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Rgb want) const;
    // How many pixels of the box are white: the strokes of the game's white texts.
    int32_t White(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
};

// ---- the watch ----

struct Sample {
    double seconds;  // since the program entered its main loop
    int64_t frames;  // played by then
};

struct WatchedRun {
    std::string failure;  // empty when the run could be watched
    // The shots by scene: "wipe", "title", "menu", "credits", "round", "mistake", "win", "result".
    std::map<std::string, Shot> shots;
    std::vector<Sample> samples;
    int64_t strobeFrame = -1;       // the frame the result screen's strobe was first seen at
    std::optional<int> exitStatus;  // as waitpid gives it; nothing when the program did not end
    std::string log;                // the program's debug console
};

// Plays the cheat run in `program` on a virtual screen of the game's size, with the environment
// it needs there, and watches it from its main loop until the result screen's spray has been
// timed (or frames stopped coming for a minute); then asks it to stop.
WatchedRun WatchCheatRun(const std::string& program);

}  // namespace gametest
