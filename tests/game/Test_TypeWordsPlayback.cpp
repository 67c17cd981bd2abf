// The real `typewords` program played by a recording the test writes, as "-playback" replays one:
// Escape on the title ends it with code 0; and a whole cheat run, from the title through a missed
// word to the win and the result screen, played in-process to read the game's state, and by the
// program on a virtual X screen, with screenshots saved (build/test/typewords-screens) and pixels
// probed where the word panel's frame, the time bar, the result screen's strobe and its spray show.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/Test_Opener.h"
#include "common/Test_Program.h"
#include "game/Game_Assets.h"
#include "game/Test_GameSession.h"
#include "common/Test_Support.h"
#include "input/IO_Record.h"
#include "os/Test_OSEnv.h"
#include "render/GR_Image.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kWidth = 1280, kHeight = 768;

// ---- the recording ----

// Frame by frame what the player does; keys and buttons go down for one frame and up the next.
class Recording {
public:
    void Idle(int32_t frames) {
        for (int32_t i = 0; i < frames; ++i) Next();
    }
    void Key(int32_t key, char typed) {
        IO_FrameState& down = Next();
        down.held[key] = down.pressed[key] = 1;
        down.lastKey = down.currentKey = key;
        if (typed) down.lastChar = uint8_t(typed);
        IO_FrameState& up = Next();
        up.held[key] = 0;
        up.released[key] = 1;
        up.currentKey = 0;
    }
    // The left button held across a frame boundary.
    void Click(int32_t x, int32_t y) {
        state_.mouseX[0] = x;
        state_.mouseY[0] = y;
        IO_FrameState& down = Next();
        down.buttonHeld[0] = down.buttonPressed[0] = 1;
        down.currentButton[0] = down.lastButton[0] = 1;
        Next();
        IO_FrameState& up = Next();
        up.buttonHeld[0] = 0;
        up.buttonReleased[0] = 1;
        up.currentButton[0] = 0;
    }
    // A row of the title menu, as the menu lays them out.
    void ClickRow(int32_t row) { Click(100, 472 + 32 * row); }
    // Any letter, every other frame: reads each dialogue line once it is shown and, with the cheat
    // on, types every word.
    void Tap(int32_t taps) {
        for (int32_t i = 0; i < taps; ++i) Key('A', 'a');
    }
    // A letter goes down in every frame, A and B taking turns, each going up as the other goes down.
    void Rattle(int32_t frames) {
        for (int32_t i = 0; i < frames; ++i) {
            const int32_t key = 'A' + i % 2, previous = 'A' + (i + 1) % 2;
            IO_FrameState& frame = Next();
            frame.held[previous] = 0;
            frame.released[previous] = i > 0;
            frame.held[key] = frame.pressed[key] = 1;
            frame.lastKey = frame.currentKey = key;
            frame.lastChar = uint8_t('a' + i % 2);
        }
        IO_FrameState& up = Next();
        up.held['A' + (frames + 1) % 2] = 0;
        up.released['A' + (frames + 1) % 2] = 1;
        up.currentKey = 0;
    }
    int32_t Frames() const { return int32_t(frames_.size()); }
    void Save(const std::string& path) const {
        std::string bytes;
        for (const IO_FrameState& frame : frames_) {
            const IO_RecordBytes record = IO_EncodeFrame(frame);
            bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
        }
        qxtest::WriteFile(path, bytes);
    }

private:
    IO_FrameState& Next() {
        state_.pressed = {};
        state_.released = {};
        state_.buttonPressed = {};
        state_.buttonReleased = {};
        frames_.push_back(state_);
        IO_FrameState& frame = frames_.back();
        state_ = frame;
        return frame;
    }

    IO_FrameState state_;
    std::vector<IO_FrameState> frames_;
};

// Waits for the child's exit; its status, or nothing when it did not end in time (it is then
// stopped).
std::optional<int> WaitForExit(pid_t pid, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    int status = 0;
    while (Clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return std::nullopt;
}

TEST(TypeWordsPlayback, EscapeOnTheTitleEndsTheProgramWithCodeZero) {
    qxtest::TempDir dir;
    Recording recording;
    recording.Idle(30);
    recording.Key(27, 0);
    recording.Idle(600);
    recording.Save(dir.File("escape.rec"));
    const pid_t pid = qxtest::Spawn({qxtest::BinaryDir() + "/typewords", "-headless", "-playback", dir.File("escape.rec"),
                                     "-debugoutput", dir.File("debug.log")},
                                    dir.Path());
    ASSERT_GT(pid, 0);
    const std::optional<int> status = WaitForExit(pid, std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "still running\n" << qxtest::ReadFile(dir.File("debug.log"));
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0) << qxtest::ReadFile(dir.File("debug.log"));
}

// The credits lines and the bottom line, clicked in the real program: the desktop's opener is
// handed the full path of the README or the licence that the build put beside the program.
TEST(TypeWordsPlayback, TheCreditsAndTheBottomLineOpenTheFilesBesideTheProgram) {
    qxtest::StandInOpener opener;
    qxtest::TempDir dir;
    Recording recording;
    recording.Idle(300);
    recording.ClickRow(2);  // CREDITS
    for (int32_t row = 0; row < 4; ++row) {
        recording.Idle(5);
        recording.ClickRow(row);
    }
    recording.ClickRow(4);  // BACK
    recording.Click(640, kHeight - 20);
    recording.Idle(10);
    recording.Key(27, 0);
    recording.Idle(300);
    recording.Save(dir.File("credits.rec"));
    const pid_t pid = qxtest::Spawn({qxtest::BinaryDir() + "/typewords", "-headless", "-playback",
                                     dir.File("credits.rec"), "-debugoutput", dir.File("debug.log")},
                                    dir.Path());
    ASSERT_GT(pid, 0);
    const std::optional<int> status = WaitForExit(pid, std::chrono::seconds(120));
    ASSERT_TRUE(status.has_value()) << "still running\n" << qxtest::ReadFile(dir.File("debug.log"));
    const auto count = [](const std::string& text, const std::string& part) {
        int32_t found = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
        return found;
    };
    std::string log = opener.LogOnceItHas("]");
    for (int32_t wait = 0; wait < 100 && count(log, "]\n") < 5; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        log = opener.LogOnceItHas("]");
    }
    const std::string beside = std::filesystem::canonical(qxtest::BinaryDir()).string();
    EXPECT_EQ(count(log, "1\n[" + beside + "/README.md]\n"), 4) << log;
    EXPECT_EQ(count(log, "1\n[" + beside + "/LICENSE]\n"), 1) << log;
    EXPECT_EQ(count(log, "]\n"), 5) << log;
}

// ---- the screen ----

// The root window of an X display read as a person sees it; libX11 is loaded for the test alone.
class XScreen {
public:
    explicit XScreen(const std::string& display) {
        library_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!library_) return;
        open_ = reinterpret_cast<decltype(open_)>(dlsym(library_, "XOpenDisplay"));
        close_ = reinterpret_cast<decltype(close_)>(dlsym(library_, "XCloseDisplay"));
        getImage_ = reinterpret_cast<decltype(getImage_)>(dlsym(library_, "XGetImage"));
        if (open_ && close_ && getImage_) display_ = open_(display.c_str());
    }
    ~XScreen() {
        if (display_) close_(display_);
        if (library_) dlclose(library_);
    }
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool Open() const { return display_ != nullptr; }
    // The screen as RGBA rows; empty when it could not be read.
    std::vector<uint8_t> Grab() const {
        XImage* image = getImage_(display_, DefaultRootWindow(display_), 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        if (!image) return {};
        std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const uint32_t pixel = *reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line + x * 4);
                uint8_t* out = &rgba[(size_t(y) * kWidth + x) * 4];
                out[0] = uint8_t(pixel >> 16);
                out[1] = uint8_t(pixel >> 8);
                out[2] = uint8_t(pixel);
                out[3] = 255;
            }
        XDestroyImage(image);
        return rgba;
    }

private:
    void* library_ = nullptr;
    Display* (*open_)(const char*) = nullptr;
    int (*close_)(Display*) = nullptr;
    XImage* (*getImage_)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    Display* display_ = nullptr;
};

struct Rgb {
    int r, g, b;
};

struct Shot {
    std::vector<uint8_t> rgba;
    Rgb At(int32_t x, int32_t y) const {
        const uint8_t* p = &rgba[(size_t(y) * kWidth + x) * 4];
        return {p[0], p[1], p[2]};
    }
    bool Is(int32_t x, int32_t y, Rgb want, int tolerance = 8) const {
        const Rgb got = At(x, y);
        return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
               std::abs(got.b - want.b) <= tolerance;
    }
    // The same colour at five places spread over the screen: one colour over all of it. (The
    // rows chosen are clear of the result screen's scanlines, and the places of its dark corners.)
    bool Filled(Rgb want) const {
        return Is(640, 386, want) && Is(320, 386, want) && Is(960, 386, want) && Is(640, 202, want) &&
               Is(640, 566, want);
    }
    bool Any(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Rgb want) const {
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x)
                if (Is(x, y, want, 40)) return true;
        return false;
    }
    // How many pixels of the box are white: the strokes of the game's white texts.
    int32_t White(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
        int32_t count = 0;
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x) count += Is(x, y, {255, 255, 255}, 24);
        return count;
    }
};

constexpr Rgb kMagenta{255, 0, 255}, kCyan{0, 255, 255}, kRed{255, 0, 0}, kBlack{0, 0, 0};

bool SavePng(const Shot& shot, const std::string& path) {
    std::string bytes;
    const bool encoded = GR_PNG_Encode(
        shot.rgba.data(), kWidth, kHeight,
        [](void* context, const uint8_t* data, size_t size) {
            static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(data), size);
            return true;
        },
        &bytes);
    if (encoded) qxtest::WriteFile(path, bytes);
    return encoded;
}

// A display number that no X server holds: another one's screen is no place to look for ours.
std::string FreeDisplay() {
    int32_t number = 300 + getpid() % 600;
    while (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) ++number;
    return ":" + std::to_string(number);
}

// A virtual X screen of the game's size for as long as it lives.
class VirtualScreen {
public:
    VirtualScreen() : display_(FreeDisplay()) {
        pid_ = qxtest::Spawn({"/usr/bin/Xvfb", display_, "-screen", "0", "1280x768x24", "-nolisten", "tcp"}, "/");
        const std::string socket = "/tmp/.X11-unix/X" + display_.substr(1);
        for (int i = 0; i < 250 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~VirtualScreen() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Display() const { return display_; }

private:
    std::string display_;
    pid_t pid_ = -1;
};

// ---- frames played ----

// Frames of the cheat run's recording (below) where the screen test looks: the opening's white
// wipe, where it has reached across most rows; the title with its menu, before the first click;
// the credits menu; the fade from the choice of a difficulty to the round; and, counted from the
// first frame of the result screen's strobe, its first two seconds after the strobe, while the
// spray spreads.
struct FrameSpan {
    int64_t first, last;
    bool Holds(int64_t frame) const { return frame >= first && frame <= last; }
};
constexpr FrameSpan kWipeFrames{24, 88}, kTitleFrames{100, 298}, kCreditsFrames{308, 340}, kFadeFrames{364, 636};
constexpr FrameSpan kSprayFrames{20, 140};  // after the strobe began
constexpr int32_t kResultTail = 200;


// How many frames the program has played: how far it has read its playback file, a record a
// frame (the file is read unbuffered, one record at a time). Recording and playback share one
// file option, so the recording the program plays is its frame counter.
class PlayedFrames {
public:
    PlayedFrames(pid_t pid, const std::string& file) : pid_(std::to_string(pid)), file_(file) {}
    // -1 while the program does not hold the file open.
    int64_t Count() {
        if (descriptor_.empty()) descriptor_ = Descriptor();
        std::ifstream info("/proc/" + pid_ + "/fdinfo/" + descriptor_);
        std::string key;
        int64_t position = 0;
        while (!descriptor_.empty() && info >> key)
            if (key == "pos:" && info >> position) return position / int64_t(IO_RECORD_FRAME_BYTES);
        return -1;
    }

private:
    std::string Descriptor() const {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/" + pid_ + "/fd", error)) {
            const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
            if (!error && std::filesystem::equivalent(target, file_, error)) return entry.path().filename();
        }
        return "";
    }

    std::string pid_;
    std::filesystem::path file_;
    std::string descriptor_;
};

struct Sample {
    double seconds;
    int64_t frames;
};

// Frames per second over the frames of the span, from the samples taken inside it; 0 when they
// cover too little of it to tell.
double RateOver(const std::vector<Sample>& samples, FrameSpan span) {
    const Sample* first = nullptr;
    const Sample* last = nullptr;
    for (const Sample& sample : samples) {
        if (!span.Holds(sample.frames)) continue;
        if (!first) first = &sample;
        last = &sample;
    }
    if (!first || last->frames - first->frames < (span.last - span.first) / 2) return 0;
    return double(last->frames - first->frames) / (last->seconds - first->seconds);
}

// The title menu's first row shows its text once the black block over the menu area has gone
// from it; the menu is wholly uncovered once the block's right edge has gone too.
bool MenuTextShown(const Shot& shot) { return shot.White(64, 462, 200, 482) > 0; }
bool MenuUncovered(const Shot& shot) { return MenuTextShown(shot) && !shot.Is(317, 460, kBlack, 4); }

// What the screen shows, told by the pixels the test probes.
enum class Scene { kOther, kRound, kMistake, kStrobe };

Scene SceneOf(const Shot& shot) {
    if (shot.Filled(kRed) || shot.Filled(kBlack)) return Scene::kStrobe;
    // The top edge of the word panel's frame spans x 548 to 732 at least, whatever the word; three
    // places on it, so that no magenta confetti of the title passes for it.
    if (!shot.Is(560, 190, kMagenta) || !shot.Is(640, 190, kMagenta) || !shot.Is(720, 190, kMagenta))
        return Scene::kOther;
    // A missed word is drawn red and its time bar, run out, fills the panel's inset width.
    if (shot.Any(560, 208, 720, 240, kRed) && shot.Is(600, 270, kCyan)) return Scene::kMistake;
    return Scene::kRound;
}

// The title until the menu is wholly uncovered, a look at the credits, the cheat switched on, the
// slowest difficulty; after the fade the five opening lines, one key each once it is shown (no line is longer than
// 40 characters), and the six letters of "simple". Then no key until the next word's countdown
// has run out (40 steps a letter, and no word of the first theme is longer than 5): the cylinder
// has turned 45 + 180 times the word's length degrees by then, so the one bullet is far from the
// top and the miss is survived. Then a letter every step (those of the two seconds in which the
// trigger is resolved type nothing) until the run is won, 650 to 800 steps later, and the result
// screen's prompts three seconds after that.
Recording CheatRun() {
    Recording recording;
    recording.Idle(300);
    recording.ClickRow(2);  // CREDITS
    recording.Idle(40);
    recording.ClickRow(4);  // BACK
    recording.ClickRow(1);  // OPTIONS
    recording.ClickRow(1);  // CHEAT: ON
    recording.ClickRow(2);  // BACK
    recording.ClickRow(0);  // START
    recording.ClickRow(0);  // DIFFICULTY: SLOTH, 281 steps before the round
    recording.Idle(330);
    for (int32_t line = 0; line < 5; ++line) {
        recording.Tap(1);
        recording.Idle(43);
    }
    recording.Tap(6);
    recording.Idle(205);
    recording.Rattle(1000);
    recording.Idle(kResultTail);
    return recording;
}

// The same recording played by the game in-process, where its state can be read: the round is
// reached, a word is missed and survived, the run is won flawlessly and the result screen takes
// its keys by the recording's end. What the screen test below looks for is therefore there.
TEST(TypeWordsPlayback, TheCheatRunPlaysThroughAMissToTheResultScreen) {
    using gametest::GameSession;
    qxtest::TempDir dir;
    const Recording recording = CheatRun();
    recording.Save(dir.File("run.rec"));
    GameSession game(nullptr, "-playback " + dir.File("run.rec"));
    ASSERT_TRUE(game.Started()) << game.Console();
    bool missed = false, survived = false;
    for (int32_t frame = 0; frame < recording.Frames(); ++frame) {
        game.Frames(1);
        if (game.Room() != game::room_main) continue;
        const bool wrong = GameSession::Var(game::obj_main, game::v_wrong) == 1;
        survived = survived || (missed && !wrong);
        missed = missed || wrong;
    }
    EXPECT_TRUE(missed);
    EXPECT_TRUE(survived);
    EXPECT_EQ(game.Room(), game::room_death);
    EXPECT_EQ(GameSession::Var(game::obj_constant, game::v_won), 1);
    EXPECT_EQ(GameSession::Var(game::obj_constant, game::v_myscore), 100);
    EXPECT_EQ(GameSession::Var(game::obj_end, game::v_show_death), 1);
}

TEST(TypeWordsPlayback, AWholeRunIsSeenOnTheScreen) {
    qxtest::TempDir dir;
    const Recording recording = CheatRun();
    recording.Save(dir.File("run.rec"));
    VirtualScreen screen;
    XScreen x(screen.Display());
    ASSERT_TRUE(x.Open()) << "no virtual screen at " << screen.Display();
    const std::string shots = qxtest::BinaryDir() + "/typewords-screens";
    std::filesystem::create_directories(shots);

    // The display server's client library keeps a buffer to the end of the process; a leak of
    // the system's, not the game's.
    qxtest::WriteFile(dir.File("lsan.supp"), "leak:libdbus-1.so\n");
    const std::string lsan = "suppressions=" + dir.File("lsan.supp");
    const ScopedEnv leaks("LSAN_OPTIONS", lsan.c_str());
    const ScopedEnv display("DISPLAY", screen.Display().c_str());
    const ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    const pid_t pid = qxtest::Spawn({qxtest::BinaryDir() + "/typewords", "-playback", dir.File("run.rec"), "-debugoutput",
                                     dir.File("debug.log")},
                                    dir.Path());
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(qxtest::WaitForText(dir.File("debug.log"), "Entering main loop.", std::chrono::seconds(30)));
    const auto start = Clock::now();
    const auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };

    // Scenes are told by what they show, not by the clock: a slow machine plays the same frames
    // later. The title is the last shot before the menu's text appears. Each shot is also placed
    // among the frames the program played before and after it was taken, and the frames played
    // over time give each scene's frame rate.
    PlayedFrames played(pid, dir.File("run.rec"));
    std::vector<Sample> samples;
    std::map<std::string, Shot> saved;
    Shot lastRound;
    int64_t strobeFrame = -1;
    double strobeSeconds = 0;
    // A slow machine plays on for as long as frames keep coming; a program that stalls or has
    // ended stops the watch a minute later.
    Sample progress{0, -1};
    // After the strobe the test stays to time the spray, for at most half a minute.
    const auto resultTimed = [&] {
        return strobeFrame >= 0 && (samples.back().frames > strobeFrame + kSprayFrames.last ||
                                    seconds() > strobeSeconds + 30 || samples.back().frames >= recording.Frames());
    };
    do {
        const int64_t before = played.Count();
        Shot shot{x.Grab()};
        ASSERT_FALSE(shot.rgba.empty());
        const int64_t after = played.Count();
        samples.push_back({seconds(), after});
        const auto within = [&](FrameSpan span) { return span.Holds(before) && span.Holds(after); };
        if (within(kWipeFrames)) saved["wipe"] = shot;
        if (within(kCreditsFrames)) saved["credits"] = shot;
        if (!saved.contains("menu") && !saved.contains("round")) {
            if (!MenuTextShown(shot)) saved["title"] = shot;
            if (MenuUncovered(shot)) saved["menu"] = shot;
        }
        switch (SceneOf(shot)) {
            case Scene::kRound:
                if (!saved.contains("round")) saved["round"] = shot;
                lastRound = shot;
                break;
            case Scene::kMistake:
                if (!saved.contains("mistake")) saved["mistake"] = shot;
                break;
            case Scene::kStrobe:
                // Only the result screen fills the screen with red; black fills it only in the
                // fade from the title, before any round was seen.
                if (strobeFrame < 0 && saved.contains("round") && (shot.Filled(kRed) || saved.contains("mistake"))) {
                    strobeFrame = before;
                    strobeSeconds = seconds();
                    saved["win"] = lastRound;
                }
                break;
            case Scene::kOther:
                // The result screen once its strobe is over. Its prompts and results, three
                // seconds on, are the in-process run's to see.
                if (strobeFrame >= 0 && !saved.contains("result")) saved["result"] = shot;
                break;
        }
        if (after > progress.frames) progress = {seconds(), after};
        // The shortest scene looked for, the menu uncovered before the first click, lasts 28 frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (!(saved.contains("result") && resultTimed()) && seconds() < progress.seconds + 60 && seconds() < 840);
    kill(pid, SIGTERM);
    const std::optional<int> status = WaitForExit(pid, std::chrono::seconds(20));

    for (const auto& [name, shot] : saved) EXPECT_TRUE(SavePng(shot, shots + "/" + name + ".png")) << name;
    for (const char* name : {"wipe", "title", "menu", "credits", "round", "mistake", "win", "result"})
        EXPECT_TRUE(saved.contains(name)) << name << " never seen\n" << qxtest::ReadFile(dir.File("debug.log"));
    EXPECT_GE(strobeFrame, 0);
    // The white wipe's lines reach the left edge: no row lit from x = 1 leaves x = 0 dark.
    if (saved.contains("wipe")) {
        int32_t lit = 0, darkEdge = 0;
        for (int32_t y = 0; y < kHeight; ++y) {
            if (!saved["wipe"].Is(1, y, {255, 255, 255}, 24)) continue;
            ++lit;
            darkEdge += !saved["wipe"].Is(0, y, {255, 255, 255}, 24);
        }
        EXPECT_GT(lit, kHeight / 2);
        EXPECT_EQ(darkEdge, 0);
    }
    if (saved.contains("round")) {
        EXPECT_TRUE(saved["round"].Is(640, 190, kMagenta));
    }
    if (saved.contains("mistake")) {
        EXPECT_TRUE(saved["mistake"].Is(600, 270, kCyan));
    }
    if (saved.contains("win")) {
        EXPECT_TRUE(saved["win"].Is(640, 190, kMagenta));
    }
    // The spray's first drop, dark red under the scanlines, lies where the spray starts.
    if (saved.contains("result")) {
        EXPECT_TRUE(saved["result"].Is(315, 564, {118, 0, 0}, 16));
    }

    // The fade into the round is drawn about as fast as the title it leaves.
    const double title = RateOver(samples, kTitleFrames), fade = RateOver(samples, kFadeFrames);
    const bool ended = strobeFrame >= 0;
    const double round = ended ? RateOver(samples, {kFadeFrames.last + 30, strobeFrame - 10}) : 0;
    const double result = ended ? RateOver(samples, {strobeFrame + kSprayFrames.first, strobeFrame + kSprayFrames.last}) : 0;
    std::printf("Frames a second: title %.1f, fade %.1f, round %.1f, result screen %.1f\n", title, fade, round, result);
    EXPECT_GT(title, 0);
    EXPECT_GE(fade, 0.8 * title);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << qxtest::ReadFile(dir.File("debug.log"));
}

}  // namespace
